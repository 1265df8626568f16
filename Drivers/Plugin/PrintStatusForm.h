// The print status window Tprintstatusform and the small widgets it shows.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

class QVBoxLayout;

#include <array>
#include <cstdint>
#include <vector>

#include "Drivers/Plugin/StatusFigures.h"
#include "Drivers/Plugin/StatusWindow.h"

namespace zk350 {

// A picture drawn over the whole widget; the widget's size is the size it is
// shown at (the picture's own size until told otherwise).
class TStatusImage : public QWidget {
public:
    explicit TStatusImage(QWidget* parent = nullptr) : QWidget(parent) {}
    QImage Picture;
    void SetPicture(QImage image);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A bar or needle gauge showing 0..100.
class TGauge : public QWidget {
public:
    enum class Kind { Bar, Needle };
    TGauge(Kind kind, QColor color, QWidget* parent = nullptr)
        : QWidget(parent), kind_(kind), color_(color) {}
    int Progress() const { return progress_; }
    void SetProgress(int p);
    // Where the percentage is written, and (a needle gauge) the needle: the
    // text lies below the needle's pivot, so the needle never crosses it.
    QRect TextRect() const;
    QLineF Needle() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    QColor color_;
    int progress_ = 0;
};

// A small animation that runs while the job runs.
class TAnimatedPicture : public QWidget {
public:
    explicit TAnimatedPicture(QWidget* parent = nullptr);
    void Start();
    void Stop();
    bool Running() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

// A paint box that draws the ink-usage graph picture.
class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent = nullptr) : QWidget(parent) {}
    const QImage* Source = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
};

class Tprintstatusform : public QWidget {
public:
    Tprintstatusform();
    ~Tprintstatusform() override;

    // Controls that the behaviour uses.
    QToolButton* dabort;
    int dabortTag = 0;
    QToolButton* dpause;
    QToolButton* SpeedButton2;
    TAnimatedPicture* gifani;
    QLabel* imageError;
    QLabel* label_stage;
    QProgressBar* ProgressBar1;
    QLabel *Label4, *label_printername, *Label6, *label_printerdesc;
    QTabWidget* PageControl1;
    QLabel *label_jobname, *label_pageno, *label_elapsed, *label_remaining, *label_totaltime,
        *label_sent, *label_totalsize, *label_scanline, *label_res, *label_jobsize,
        *label_throughput, *label_speed;
    TGauge* Gauge2;
    QToolButton* SpeedButton3;
    TStatusImage* imagePreview;
    QFrame *Shape4, *Shape5;
    TGauge* Gauge1;
    TStatusImage* imagesep;
    QFrame *Shape6, *Shape7, *Shape10;
    std::array<QRadioButton*, 8> RadioButtons;  // RadioButton1 .. RadioButton8
    QCheckBox* CGRAYSCALE;
    QLabel* Label18;
    std::array<TGauge*, 8> Gauges;  // gauge_C, _M, _Y, _K, _O, _G, _R, _B
    std::array<QLabel*, 8> CoverageLabels;  // label_Cp, mp, yp, kp, op, gp, Rp, BP
    // Captions of the two percentage columns: a gauge shows its ink's share
    // of all ink (of the paper with "Include Paper"), a label its share of the paper.
    QLabel *label_gaugecaption, *label_percentcaption;
    QCheckBox* CheckBox1;
    TStatusImage* imagegraph;
    TPaintBox* PaintBox1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;

    void ShowSeparation();
    // Lays the preview and the separation view out in their frames, in the
    // proportions of the printed image.
    void PlacePictures(double printedWidth, double printedHeight);
    // Saves a picture of every page for State when $ZK350_STATUS_PICTURES
    // names a folder.
    void GrabPictures(const char* State);
    void SpeedButton2Click();
    void dabortClick();
    void dpauseClick();
    void SpeedButton3Click();
    void RadioButton1Click();
    void CGRAYSCALEClick();
    // The gauges and their caption follow "Include Paper" at once.
    void CheckBox1Click();
    // The window is not closed by the user: the close box asks to abort.
    void FormCloseQuery();
    // Releases Pause when the window goes away.
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormCreate();
    void BuildTop(QVBoxLayout* root);
    QWidget* BuildStatusPage();
    QWidget* BuildPreviewPage();
    QWidget* BuildSeparationPage();
    QWidget* BuildCoveragePage();
    void Connect();
    // The height of the details state, within the screen, at the right edge
    // of the screen the window is on, above its task bar, with the whole frame
    // on the screen.
    void KeepOnScreen();
    void ShowGauges(const TCoverage& coverage);
    void ShowGaugeCaption();
    TFrameMargins FrameMargins() const;
    QSize fullMinimum_;  // what the window with its details needs
    TFrameMargins placedFrame_;  // the frame the window was last placed with
};

}  // namespace zk350

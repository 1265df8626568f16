// The GMA samples wizard: five pages that choose the tile size and gap, an
// optional header picture and the page layout, then build one Lab-encoded
// sheet of the preview mapped with every GMA set the opener gave and print it
// through the print callback.
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Drivers/Dialogs/SamplesLayout.h"
#include "Platform/Bitmap.h"
#include "Platform/WindowGuard.h"
#include "zk350/plugin.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace zk350 {

class TmmNumEdit;
class Tfprintwiz;

// Page width of the "Roll" layout in millimetres.
extern float RollWidth;

// The arrangement thumbnail `p`: the sheet's tiles on the page.
class TArrangementBox : public QWidget {
    Q_OBJECT
public:
    explicit TArrangementBox(Tfprintwiz* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Tfprintwiz* owner_;
};

class Tfprintwiz : public QDialog {
    Q_OBJECT
public:
    explicit Tfprintwiz(QWidget* parent = nullptr);

    // Filled by the opener: the sets, one tile each, in order.
    std::vector<const TGMASettings*> Windows;
    int32_t WindowCount = 0;
    // The sample list file; its bare name stands in the sheet's title.
    std::string GmwFileName;

    // The layout of the last recomputation.
    TSamplesLayout Layout;
    // The header picture, 240 x 120.
    QImage Header;

    // A Lab-encoded 240 x 40 caption of the text.
    static BitmapPtr MakeCaptionBitmap(const QString& text);
    // The pages' pictures, in the window's colours.
    static QImage WizardPicture(const char* kind, QColor face);

    QStackedWidget* PageControl1;
    QLabel* PageTitle;
    QPushButton* dback;
    QPushButton* dnext;
    QPushButton* dcancel;
    QPushButton* dcolorcharts;
    QRadioButton* rsmall;
    QRadioButton* rmedium;
    QRadioButton* rlarge;
    TmmNumEdit* mmtilesize;
    TmmNumEdit* mmgapsize;
    QPushButton* dopen;
    QPushButton* dedit;
    QPushButton* dcopy;
    QPushButton* dpaste;
    QCheckBox* cbheader;
    QLabel* Image1;  // the header picture
    QRadioButton* rroll;
    QRadioButton* rletter;
    TmmNumEdit* mmpagewidth;
    TmmNumEdit* mmtotalwidth;
    TmmNumEdit* mmtotalheight;
    QLabel* Label14;
    QLabel* LayoutPicture;
    TArrangementBox* p;
    QLabel* FinishedPicture;
    QProgressBar* ProgressBar1;
    QLabel* ProgressText;
    QPushButton* dprint;

    // Handlers.
    void dcalcClick();
    void dnextClick();
    void dbackClick();
    void dcancelClick();
    void SmallTilesClick(bool checked);
    void MediumTilesClick(bool checked);
    void LargeTilesClick(bool checked);
    void LetterClick(bool checked);
    void RollClick(bool checked);
    void dopenClick();
    void dpasteClick();
    void dcopyClick();
    void deditClick();
    void cbheaderClick();
    void dcolorchartsClick();
    void dprintClick();

    bool Busy() const { return busy_.Busy(); }
    int32_t TileCount() const;

public slots:
    void reject() override;

private:
    void ShowPage(int page);
    void ShowHeader();
    void SetHeader(const QImage& picture);
    void SetButtonsEnabled(bool on);

    TBusyFlag busy_;
};

// The next free sample list name in the folder: GMW0001.GMW, GMW0002.GMW, ...
std::string NextSampleListName(const std::string& folder);

// The soft-proof window's "Samples": the wizard over the sets, its caption
// naming the list file; when it ends with OK (the sheet was printed)
// `saveList` writes the sample list and true is returned. Without a widget
// application no window is made: false.
bool RunSamplesWizard(const std::vector<const TGMASettings*>& sets, const std::string& gmwFileName,
                      const std::function<void(const std::string&)>& saveList);

}  // namespace zk350

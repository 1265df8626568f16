#pragma once
// "Soft Proof Virtual Printout Window V1.0": the host's preview rendered
// through the GMA set under edit (CurrentGMA, edited in place), the profile's
// print modes, quick buttons by intent, thumbnails of other sets in the GMA
// window list, and three pages of tools: the colour page (hue by hue), Image
// (the five global values) and Options (files, gamut preview, tools).

#include <QColor>
#include <QDialog>
#include <QPointer>

#include "Drivers/GamutTools/TFCOLORGRAPH.h"
#include "Drivers/GamutTools/TFWINDOWHOLDER.h"
#include "Platform/WindowGuard.h"
#include "zk350/plugin.h"

class QComboBox;
class QRect;
class QFrame;
class QImage;
class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QStyleOptionViewItem;
class QModelIndex;

namespace zk350 {

class TBackedPaintBox;
class TGdiCanvas;
class TScrollBar;
class TSpeedButton1;

class TFPREVIEWGMA : public QDialog, public TGmaListOwner {
    Q_OBJECT
public:
    explicit TFPREVIEWGMA(QWidget* parent = nullptr);
    ~TFPREVIEWGMA() override;

    // Makes the set current (and the one last loaded) and refreshes the window.
    void SetGMA(const TGMASettings& set, bool disableAdd);
    void LoadPrintModes();
    // Remaps the preview with CurrentGMA, enables the pages that apply, shows the intent.
    void RefreshPreview();
    void ShowAdjustments();
    void SelectColor(QColor colour);
    void DrawPatches();
    void ShadeGamutPreview(QImage& image);

    // What the window list asks.
    void SetGMA(const TGMASettings& set) override;
    void AddAll() override;
    void PrintSamples() override;
    void BringToFront() override;

    // Frame.
    void FormShow();
    void pPaint(TGdiCanvas& canvas);
    void pMouseDown(QPoint at);
    void pMouseMove(QPoint at);
    void COMBOGMAClick(int index);
    void COMBOGMADrawItem(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    void dquick3Click(int tag);
    void DGRABClick();
    void SpeedButton1Click();
    void dshowwindowlistClick();
    void dimageClick();
    void dcolorClick();
    void dadvancedClick();
    void dhideClick();
    void Button1Click();
    void Button2Click();

    // Colour page.
    void P1Paint(TGdiCanvas& canvas, bool mapped);
    void P1MouseDown(QPoint at);
    void P3Paint(TGdiCanvas& canvas);
    void P4Paint(TGdiCanvas& canvas);
    void P3MouseDown(QPoint at);
    void p5Paint(TGdiCanvas& canvas);
    void P6Paint(TGdiCanvas& canvas);
    void pinkPaint(TGdiCanvas& canvas);
    void ScrollBar1Change();
    void ScrollBar2Change(int position);
    void ScrollBar3Change(int position);
    void ScrollBar2Scroll();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void DSHOWGRAPHClick();
    // The hue bar's hint for a mouse position on P3.
    QString HueBarHint(int x) const;

    // Image page.
    void ScrollBarChange(int value, int position);  // the five sliders, value 1..5
    void scclippingScroll();
    void ResetClick(int value);
    void LessMoreClick(int value, bool more);
    void ScrollBar4Change(int position);

    // Options page.
    void P8Paint(TGdiCanvas& canvas);
    void DADDALLClick();
    void DPRINTClick();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton4Click();
    void SpeedButton12Click();
    void SpeedButton11Click();
    void SpeedButton5Click();
    void dprintminiClick();

    QColor SelectedColour() const { return shapergbColour_; }
    QColor MappedSwatchColour() const { return shapeinkColour_; }
    TFWINDOWHOLDER* WindowList() const { return list_; }
    TFCOLORGRAPH* ColourGraph() const { return graph_; }
    // Where the preview is drawn in p.
    QPoint PreviewOrigin() const;

    // Frame.
    TBackedPaintBox* p;
    QLabel* labelgmadesc;
    QComboBox* COMBOGMA;
    QLabel* Label1;
    TSpeedButton1* dquick[4];
    TSpeedButton1* DGRAB;
    QPushButton* Button1;
    QPushButton* Button2;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel[3];
    TSpeedButton1 *dimage, *dcolor, *dadvanced, *dnone;
    TSpeedButton1 *dhide, *SpeedButton2, *SpeedButton3;
    TSpeedButton1* SpeedButton1;
    TSpeedButton1* dshowwindowlist;
    TSpeedButton1* dprintmini;
    QStackedWidget* PageControl1;

    // Colour page.
    QFrame *shapergb, *shapeink, *shapehue;
    TBackedPaintBox *P1, *p2, *pink, *P3, *P4, *p5, *P6;
    TScrollBar *ScrollBar1, *ScrollBar2, *ScrollBar3;
    QLabel *Label13, *Label14;
    TSpeedButton1 *SpeedButton6, *SpeedButton7, *SpeedButton8, *DSHOWGRAPH;

    // Image page: index 1..5 are clipping, contrast, saturation, brightness, gamma.
    TScrollBar* Slider[6] = {};
    QLabel* SliderLabel[6] = {};
    TSpeedButton1* Reset[6] = {};
    TSpeedButton1* Less[6] = {};
    TSpeedButton1* More[6] = {};
    TScrollBar* ScrollBar4;
    QLabel* Label25;

    // Options page.
    TSpeedButton1 *DADDALL, *DPRINT, *SpeedButton9, *SpeedButton10;
    TBackedPaintBox* P8;
    QLabel* Label29;
    TSpeedButton1 *SpeedButton4, *SpeedButton12, *SpeedButton11, *SpeedButton5;

    TBusyFlag Busy;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void done(int result) override;

private:
    void BuildFrame();
    void BuildColourPage(QWidget* page);
    void BuildImagePage(QWidget* page);
    void BuildOptionsPage(QWidget* page);
    void ShowPage(int page);
    void SetSwatch(QFrame* swatch, QColor colour);
    void SetFirstItem(const QString& text);
    void TakeSection(const std::string& section);
    void RepaintPreview();
    TFWINDOWHOLDER* ShowWindowList();
    void AddThumbnail(const QImage& picture, const TGMASettings& set, bool editable);
    void FreeOwnedWindows();

    QColor shapergbColour_{255, 255, 255};
    QColor shapeinkColour_{255, 255, 255};
    QPointer<TFWINDOWHOLDER> list_;
    QPointer<TFCOLORGRAPH> graph_;
    bool shown_ = false;
};

// A flat button of the window's pages.
TSpeedButton1* MakeSoftProofButton(QWidget* parent, const char* name, const QString& caption, QRect at,
                                   const QString& hint = {});

// The window while it exists, else null.
extern TFPREVIEWGMA* FPREVIEWGMA;

// Opens the window modally on the set; true when accepted, the set then holds
// the tuned values. Without a preview the test chart becomes the preview;
// false without a widget application or without a preview even then.
bool ShowSoftProof(TGMASettings& set);

}  // namespace zk350

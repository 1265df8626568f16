// The gamut mapping editor: tunes the working GMA set CurrentGMA in place for
// one profile, shows what it does at a hue and on a test image, and writes
// sets and the gamut boundary into the profile. Its rules and drawings'
// contents live in GmaEditorModel, GmaDerivations, GamutBoundaryTools and
// GmaEditorViews; this is the window that calls them.
#pragma once

#include <QDialog>
#include <QImage>

#include <string>
#include <vector>

#include "Drivers/GamutTools/GmaEditorViews.h"
#include "Platform/WindowGuard.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QPushButton;

namespace zk350 {

class TBackedPaintBox;
class TGdiCanvas;
class TScrollBar;

class Tfmakegma : public QDialog {
    Q_OBJECT
public:
    explicit Tfmakegma(QWidget* parent = nullptr);
    ~Tfmakegma() override;

    // The editor's profile path (the caption of LABEL_PROFILE).
    std::string ProfilePath() const;
    void SetProfilePath(const std::string& path);
    // The test image; the preview box takes its size.
    void SetTestImage(const QImage& image);
    const QImage& TestImage() const { return Image1; }

    // Copies CurrentGMA into the controls (the fill flag set meanwhile).
    void ShowGMA();
    bool Filling() const { return filling_; }
    int SelectedParameter() const { return selectedParameter_; }
    int MinAngle() const { return minAngle_; }
    double SelectedHue() const;  // radians
    bool Busy() const { return busy_.Busy(); }

    // 5.110: handlers of the editor's controls.
    void FormShow();
    void RadioButtonClick(int tag);
    void ScrollBar1Change(int position);
    void ScrollBar1EndScroll();
    void SliderChange(int slider, int position);
    void SliderEndScroll();
    void COMBOMETHODChange(int item);
    void P1MouseMove(int x, int y, bool ctrl);
    void P1MouseDown(int x, int y);
    void P1MouseUp();
    void SpeedButton20Click();
    void SpeedButton21Click();
    void SpeedButton15Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton7Click();
    void SpeedButton6Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void MemorySlotMouseDown(int slot, bool rightButton);
    void CheckBox1Click();
    void EditCurrent1Click();

    // 5.111: derivations and presets.
    void SpeedButton5Click();
    void SpeedButton13Click();
    void SpeedButton14Click();
    void SpeedButton16Click();
    void SpeedButton19Click();
    void PresetClick(int preset);
    void PresetMouseDown(int preset, bool leftButton);

    // 5.112: boundary tools.
    void OpenProfile1Click();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void Button2Click();
    void SmoothHa1Click();
    void SmoothLa1Click();
    void SetAlpha1Click();
    void savegbdClick();
    void RecalcPolar1Click();
    void TestBlack1Click();
    void SetBPcrt1Click();
    void ClearBlackLocus1Click();
    void SpeedButton4Click();

    // 5.113: views and the colour inspector.
    void P2Paint(TGdiCanvas& canvas);
    void DrawHueBars();
    void DrawMappingGrid();
    void P2MouseMove(int x, int y, bool ctrl);
    void P2MouseDown(int x, int y, bool shift);
    void DrawHuePlane(double hue);
    void DrawRGBClick();
    void dshowmappedClick();
    void RepaintPreview();
    // The per-pixel preview, row by row; queued by RepaintPreview.
    void DrawPixelPreview();
    void RequestPreviewStop() { previewAbort_ = true; }
    void GetPreviewBM1Click();
    void pMouseDown(int x, int y, bool rightButton);
    void SetPreview1Click();
    void InspectColor(int32_t colour);
    void shapelutMouseDown();
    void DSHOWLUTClick();
    void dloadlutClick();
    void checklutClick();
    void P4MouseDown(int x, int y);

    // Repaints of the views.
    void RepaintGraph();
    void RepaintPlane();

    // Controls (names of the form).
    QMenuBar* MainMenu;
    QAction *OpenProfile1, *EditCurrent1, *SetPreview1, *GetPreviewBM1, *ClearBlackLocus1;
    QAction *TestBlack1, *SetBPcrt1, *CreateGBD1, *SmoothHa1, *SmoothLa1, *SetAlpha1;
    QAction *WritetoProfile1, *RecalcPolar1;
    QAction* EditItems[6];  // HueShift1 .. CRange1
    QLabel* LABEL_PROFILE;
    QRadioButton* RadioButtons[7];
    QButtonGroup* ParameterGroup;
    TBackedPaintBox* P1;
    TBackedPaintBox* P2;
    TBackedPaintBox* P4;
    TBackedPaintBox* P5;
    TBackedPaintBox* p;
    TScrollBar* ScrollBar1;
    QLabel* Label1;
    TScrollBar* Sliders[5];  // ScrollBar2 .. ScrollBar6
    QLabel* SliderLabels[5];  // Label3, Label4, Label6, Label8, Label10
    QToolButton *SpeedButton20, *SpeedButton21, *SpeedButton15;
    QComboBox* COMBOMETHOD;
    QComboBox* COMBOINTENT;
    QLineEdit* EDITDESC;
    QComboBox* COMBOSECTION;
    QToolButton *SpeedButton11, *SpeedButton7, *SpeedButton6, *SpeedButton10, *SpeedButton8,
        *SpeedButton9, *SpeedButton17, *SpeedButton18;
    QCheckBox* CheckBox1;
    QToolButton *SpeedButton5, *SpeedButton13, *SpeedButton14, *SpeedButton16, *SpeedButton19;
    QToolButton* Presets[4];  // dAccurate, dsaturation, dphoto, ddefault
    QToolButton *SpeedButton1, *SpeedButton3, *SpeedButton4, *savegbd;
    QPushButton *Button1, *Button2;
    QToolButton* SpeedButton2;
    QFrame* Shape5;
    QCheckBox* CheckBox3;
    QSpinBox* SpinEdit1;
    QCheckBox* DrawRGB;
    QToolButton* dshowmapped;
    QScrollArea* ScrollBox1;
    QCheckBox *DrawPreview, *CheckBox2, *checkgm, *checkmon;
    QFrame *Shape1, *Shape2, *shapelut;
    QToolButton *DSHOWLUT, *dloadlut;
    QCheckBox* checklut;
    QPlainTextEdit* Memo1;
    QFrame* InkBars[6];     // Shape6 .. Shape11
    QLabel* InkLabels[6];   // Label17 .. Label27

    QImage Image1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void P1Paint(TGdiCanvas& canvas);
    void ShowNudgeText(int sector);
    void Nudge(bool up);
    bool AskNumber(const char* caption, const char* prompt, const char* proposal, double& value);
    void AskTargetBands();
    void AskKPointChroma();
    void Smooth(int kind);
    void SetCommandsEnabled(bool enabled);
    void SetSwatch(QFrame* swatch, uint32_t rgb);
    void Beep();

    TBusyFlag busy_;
    bool filling_ = false;
    int selectedParameter_ = 0;
    int minAngle_ = -45;
    bool hueSliderTag_ = false;  // the inspector moves the hue slider
    int huePlaneTag_ = 0;        // 1: the mapped button drew the hue plane
    bool previewAbort_ = false;
    bool previewQueued_ = false;
    bool previewRunning_ = false;
    uint32_t lutColour_ = 0;  // shapelut's colour, 0xRRGGBB
    std::vector<QWidget*> commands_;
    std::vector<THueBar> bars_;
};

// Opens the editor for the profile: the test image is the preview in its
// source colours; the window is shown modally and freed. Nothing happens
// without a widget application.
void ExecuteGmaEditor(const std::string& profilePath);

}  // namespace zk350

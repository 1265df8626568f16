// The printer settings window: the driver settings block in pages. Most
// pages write a changed value into the live block at once; the rest reach
// it through ControlsToSettings (OK, "Update", storing a preset, ...).
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>

#include "Drivers/Dialogs/SettingsPages.h"
#include "Drivers/Dialogs/SwatchSheets.h"
#include "Platform/MessageBox.h"
#include "Platform/WindowGuard.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace zk350 {

class Tfcustomform;
class TSpeedButton1;

// The black-generation curve of the GCR page, drawn from a cached picture.
class TGcrCurveBox : public QWidget {
    Q_OBJECT
public:
    explicit TGcrCurveBox(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    QSize sizeHint() const override { return {154, 155}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
};

class Tfsettings : public QDialog {
    Q_OBJECT
public:
    explicit Tfsettings(QWidget* parent = nullptr);
    ~Tfsettings() override;

    void SettingsToControls();
    // False when writing the printer pages failed: the message says why, and
    // the printer part of the block stays as it was.
    bool ControlsToSettings();
    void CheckProfile();
    void ShowDitherPage();
    void ShowGcrPage();
    // Draws the curve of the block's black generation into the curve box.
    void RedrawGcrCurve();

    // The page of the window's page control whose name is `name`; false when none.
    bool ShowPageNamed(const QString& name);

    bool ProblemFlag() const { return problem_; }

    // Chooses the print file "Send File" sends; the file dialog unless replaced.
    std::function<QString(const QString& proposal)> ChooseSpoolFile;

    QTabWidget* PageControl1 = nullptr;
    Tfcustomform* fcustomform = nullptr;
    QPushButton* ButtonReset = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;

    // "General"
    QWidget* TabSheet1 = nullptr;
    QLabel* label_printername = nullptr;
    QLabel* label_d1 = nullptr;
    QComboBox* comboPreset = nullptr;
    TSpeedButton1* ButtonStorePreset = nullptr;
    TSpeedButton1* ButtonRemovePreset = nullptr;
    QRadioButton* RadioDraft = nullptr;
    QRadioButton* RadioNormal = nullptr;
    QRadioButton* RadioHiRes = nullptr;
    QRadioButton* RadioCustom = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* RxGIFAnimator1 = nullptr;
    QLabel* rxerror = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* label_errordesc = nullptr;
    QLineEdit* Edit1 = nullptr;

    // "Output"
    QWidget* TabSheet3 = nullptr;
    QComboBox* comboPrinterlist = nullptr;
    QPushButton* ButtonAddPrinter = nullptr;
    TSpeedButton1* ButtonQueue = nullptr;
    TSpeedButton1* ButtonProperties = nullptr;
    QCheckBox* CheckRipToFile = nullptr;
    QLineEdit* FilenameEdit1 = nullptr;
    QPushButton* FilenameBrowse = nullptr;
    QPushButton* ButtonSendFile = nullptr;
    QPushButton* ButtonSetPaths = nullptr;
    QPushButton* ButtonTestPage = nullptr;

    // "Profiles"
    QWidget* TabSheet2 = nullptr;
    QLabel* Image1 = nullptr;      // the gamut diagram
    QLabel* imageError = nullptr;  // the problem picture over it
    QLabel* Image6 = nullptr;      // the tone curves
    QPlainTextEdit* Memo4 = nullptr;
    QPushButton* SelectProfile1 = nullptr;
    QPushButton* FindClosest1 = nullptr;
    QToolButton* Advanced1 = nullptr;
    QPushButton* PrintProfile1 = nullptr;
    // The "Advanced" menu, in its order.
    QMenu* PopupMenu1 = nullptr;
    QAction* UseDefaultProfile1 = nullptr;
    QAction* CustomProfilePart11 = nullptr;
    QAction* CustomProfilePart21 = nullptr;
    QAction* PrintSwatches1 = nullptr;
    QAction* ColorPatches5x5x51 = nullptr;
    QAction* ColorPatches6x6x61 = nullptr;
    QMenu* PrimaryCombinations1 = nullptr;
    QAction* CMYK1 = nullptr;
    QAction* CMYKOrGr1 = nullptr;
    QAction* CMYKOrGrRdBl1 = nullptr;
    QMenu* TestPrint1 = nullptr;
    QAction* LinearCurveTest1 = nullptr;
    QAction* SingleRamp1 = nullptr;
    QAction* ColorPatches1 = nullptr;
    QMenu* System1 = nullptr;
    QAction* CalcInkMixture1 = nullptr;
    QAction* DisableGMA1 = nullptr;
    QAction* DisableCachedLUT1 = nullptr;
    QAction* WriteGMAtoProfile1 = nullptr;
    QAction* PrintSavedPatches1 = nullptr;
    QAction* EditGMAWindow1 = nullptr;
    QAction* SetDebugPrintMode1 = nullptr;
    QAction* FlushCache1 = nullptr;

    // "Dither"
    QWidget* TabSheet4 = nullptr;
    QLabel* Image4 = nullptr;
    QPushButton* ButtonGradient = nullptr;
    QPushButton* ButtonSolid = nullptr;
    QCheckBox* CheckSingleChannel = nullptr;
    QLabel* label_dithername = nullptr;
    QLabel* label_ditherdesc = nullptr;
    std::array<QRadioButton*, kDitherMethodCount> RadioDither{};
    QSpinBox* spinnoise = nullptr;
    QLabel* label_noisedesc = nullptr;
    QWidget* panelscreen = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QDoubleSpinBox* rxscreenangle = nullptr;
    QPushButton* ButtonDefaultAngles = nullptr;
    QPushButton* ButtonResetAngles = nullptr;
    TRgbPicture Sample;  // `Image3`, the picture the preview screens
    TRgbPicture Preview;

    // "GCR"
    QWidget* TabSheet5 = nullptr;
    TGcrCurveBox* paintboxUCR = nullptr;
    QRadioButton* RadioGcrStandard = nullptr;
    QRadioButton* RadioGcrNone = nullptr;
    QRadioButton* RadioGcrLight = nullptr;
    QRadioButton* RadioGcrTotal = nullptr;
    QPushButton* ButtonCustomGcr = nullptr;
    QPushButton* ButtonDefaultGcr = nullptr;
    QRadioButton* RadioUcr = nullptr;
    QRadioButton* RadioBlackGeneration = nullptr;

    // Handlers, page by page. The bottom buttons:
    void ButtonOKClick();
    void ButtonResetClick();
    void ButtonHelpClick();
    // "General"
    void ButtonManualClick();
    void comboPresetClick(int index);
    void ButtonStorePresetClick();
    void ButtonRemovePresetClick();
    void RadioDraftClick(bool checked);
    void RadioNormalClick(bool checked);
    void RadioHiResClick(bool checked);
    void PaintBox1Paint();  // the first paint: the status picture shows
    // "Output"
    void comboPrinterlistClick(int index);
    void ButtonQueueClick();
    void ButtonPropertiesClick();
    void ButtonAddPrinterClick();
    void CheckRipToFileClick(bool checked);
    void FilenameBrowseClick();
    void ButtonSendFileClick();
    void ButtonSetPathsClick();
    // "Profiles" and its "Advanced" menu
    void SelectProfile1Click();
    void FindClosest1Click();
    void UseDefaultProfile1Click();
    void DisableGMA1Click();
    void DisableCachedLUT1Click();
    void WriteGMAtoProfile1Click();
    void EditGMAWindow1Click();
    void SetDebugPrintMode1Click();
    void FlushCache1Click();
    // "Dither"
    void RadioDitherClick(int tag, bool checked);
    void spinnoiseChange(int value);
    void ComboBox1Click();
    void rxscreenangleChange(double value);
    void ButtonDefaultAnglesClick();
    void ButtonResetAnglesClick();
    void CheckSingleChannelClick();
    void ButtonGradientClick();
    void ButtonSolidClick();
    // "GCR"
    void RadioGcrPresetClick(int preset, bool checked);
    void RadioGcrModeClick(int mode, bool checked);
    void ButtonDefaultGcrClick();
    void ButtonCustomGcrClick();

    // Test prints ("Test Page" on the "Output" page, the rest in the
    // "Advanced" menu). Each runs under testPrintsBusy.
    void Button1Click();
    void PrintSwatches1Click();
    void ColorPatches1Click(int SheetType);  // 10 (5x5x5), 20 (6x6x6), 0
    void CMYK1Click();
    void CMYKOrGr1Click();
    void CMYKOrGrRdBl1Click();
    void LinearCurveTest1Click();
    void SingleRamp1Click();
    void CalcInkMixture1Click();
    void PrintSavedPatches1Click();
    // The custom-profile request: "Print Profile" on the "Profiles" page and
    // its two parts in the "Advanced" menu, under testPrintsBusy too.
    void Button15Click();
    void CustomProfile1Click();
    void CustomProfile11Click();
    void ConnectCustomProfileItems();
    // Runs a test print's handler unless one is running already.
    void RunTestPrint(const char* name, const std::function<void()>& handler);
    // Connects the test-print items of the "Advanced" menu.
    void ConnectTestPrintItems();

    // The profile-file choice of the test prints: keeps the file last chosen
    // (or cleared) while the window is open.
    FileChoice opd;
    // The request files' save choice; only its last file name is read here.
    FileChoice SaveToFC;
    // The built-in swatch lines.
    std::vector<std::string> strSwatches = BuiltInSwatchLines();
    TBusyFlag testPrintsBusy;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    QWidget* BuildGeneral();
    QWidget* BuildOutput();
    QWidget* BuildProfiles();
    void BuildAdvancedMenu();
    void ShowProfileImages();
    QWidget* BuildDither();
    QWidget* BuildGcr();
    void FillPrinterList();
    void FillPresetList();
    void SetProblem(bool problem);
    void ShowChannelAngle();
    void PrintModeClick(const char* mode);
    // Runs `change` on the block and the working record together: when it
    // throws, both are put back before it passes on; the controls show the
    // block either way.
    void ChangeBlockTogether(const std::function<void()>& change);
    void QueueButton(bool properties);

    QButtonGroup* gcrPresets_ = nullptr;
    QButtonGroup* gcrModes_ = nullptr;
    bool problem_ = false;
    bool firstPaintDone_ = false;
};

// The window opened modally on the live block, on the "Page Size" page when
// `pageSize`; true when it closed with OK.
bool ShowSettingsWindow(bool pageSize);

// The open settings window, or null.
extern Tfsettings* fsettings;

}  // namespace zk350

// The printer pages of the settings window, "Properties" and "Page Size":
// built here, never shown on their own, and moved into the settings window's
// page control. Their handlers reach the window through its pointer.
#pragma once

#include <QObject>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zk350 {

class Tfsettings;
class TmmNumEdit;
class TSpeedButton1;

// The ink-set strip: the picture of the ink set its number names.
class TInkSetStrip : public QWidget {
    Q_OBJECT
public:
    explicit TInkSetStrip(QWidget* parent = nullptr);
    void SetInkSet(int inkSet);
    int InkSet() const { return inkSet_; }
    QSize sizeHint() const override { return {105, 21}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int inkSet_ = 0;
};

class Tfcustomform : public QObject {
    Q_OBJECT
public:
    explicit Tfcustomform(Tfsettings* owner);
    ~Tfcustomform() override;

    void SettingsToControls();
    // Writes both pages into the block, all at once: a failure on the way
    // leaves the block as it was.
    void ControlsToSettings();

    // The two pages; the settings window takes them into its page control.
    QWidget* TabsheetCustom = nullptr;  // "Properties"
    QWidget* TabSheet1 = nullptr;       // "Page Size"

    // "Properties"
    QPushButton* ButtonUpdate = nullptr;
    QCheckBox* CheckUnidirectional = nullptr;
    QComboBox* ComboBox2 = nullptr;  // ink set
    TInkSetStrip* PaintBox1 = nullptr;
    QPushButton* ButtonDraft = nullptr;
    QPushButton* ButtonNormal = nullptr;
    QPushButton* ButtonHiRes = nullptr;
    QSpinBox* SpinEdit1 = nullptr;  // "Inkset#"
    QSpinBox* SpinEdit2 = nullptr;  // "Passes:"
    QSpinBox* SpinEdit3 = nullptr;  // "X DPI:"
    QSpinBox* SpinEdit4 = nullptr;  // "Y DPI:"
    QComboBox* ComboBox3 = nullptr; // dot style (hidden)

    // "Page Size"
    QComboBox* comborollwidth = nullptr;
    QListWidget* ListBox1 = nullptr;
    TmmNumEdit* mmNumEdit1 = nullptr;  // "Page Width"
    TmmNumEdit* mmNumEdit2 = nullptr;  // "Page Height"
    TSpeedButton1* dmm = nullptr;
    TSpeedButton1* dinch = nullptr;
    QRadioButton* RadioRoll = nullptr;
    QRadioButton* RadioSheet = nullptr;
    QRadioButton* RadioPortrait = nullptr;
    QRadioButton* RadioLandscape = nullptr;
    QCheckBox* CheckCutSheet = nullptr;
    TSpeedButton1* SpeedButton11 = nullptr;

    // Handlers of "Properties".
    void ButtonUpdateClick();
    void ComboBox2Click(int index);
    void SpinEdit2Change();  // "Passes:", "X DPI:" and "Y DPI:"
    void SpinEdit1Change(int inkSet);
    void ButtonDraftClick();
    void ButtonNormalClick();
    void ButtonHiResClick();
    // Handlers of "Page Size".
    void ListBox1Click(int row);  // a standard size, by its row
    void ListBox1ItemClick(QListWidgetItem* item);
    void dmmClick();  // both unit buttons
    void RadioRollClick();
    void RadioLandscapeClick();
    void comborollwidthChange(int index);

private:
    void BuildProperties();
    void BuildPageSize();
    void WriteBackAndRefill();
    void PrintModeButton(const char* mode);
    void ShowMediaColour();

    Tfsettings* owner_;
};

}  // namespace zk350

#pragma once
// "Monitor Calibration Tool": the modal window that edits the display
// description CurrentMonitor in place, shows each change on the soft-proof
// preview at once, keeps named monitors in Monitors.ini and makes the edited
// description the current display (MON_0).

#include <QDialog>

#include <vector>

#include "Drivers/Gamut/UCRTSET.h"
#include "Drivers/GamutTools/CalibrationModel.h"
#include "Platform/WindowGuard.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class QGroupBox;

namespace zk350 {

class TBackedPaintBox;
class TScrollBar;

class TFCRTSET : public QDialog {
    Q_OBJECT
public:
    explicit TFCRTSET(QWidget* parent = nullptr);
    ~TFCRTSET() override;

    // CurrentMonitor as it was when the window was shown.
    TMonitorSettings Saved;
    // The listed monitors, in the order of the list.
    std::vector<TMonitorListItem> Items;

    void LoadMonitorList();
    // Writes the record (CurrentMonitor unless told) into the controls.
    void ShowMonitor();
    void ShowMonitor(const TMonitorSettings& m);
    // The record the controls hold; DESC from `base`.
    TMonitorSettings ReadMonitorEdits(const TMonitorSettings& base) const;
    // Reads the edits, refuses a description the display model cannot take
    // (naming the field) and otherwise applies and shows it. True when applied.
    bool Preview();

    // Handlers.
    void FormShow();
    void DUPDATEClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ComboMonitorsClick(int item);
    void ComboBox1Click(int item);
    void dgammaClick();
    void editWXExit(QLineEdit* edit);
    void SCRChange();
    void SCGChange();
    void SCBChange();
    void SCRScroll();
    void SCGScroll();
    void SCBScroll();
    void SCFBChange();
    void SCFRChange();
    void SCFRScroll();
    void dlesscontrastClick();
    void dmorecontrastClick();
    void dlesssaturationClick();
    void dmoresaturationClick();

    QLabel* Title;
    QComboBox* ComboMonitors;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QPushButton* Button1;
    QPushButton* DUPDATE;
    QPushButton* Button2;
    QPushButton* Button3;
    QLineEdit *editRX, *EDITRY, *editrz, *EDITGX, *EDITGY, *editgz, *EDITBX, *EDITBY, *editbz;
    QLineEdit *EDITRG, *EDITGG, *EDITBG;
    QLabel *label_wx, *label_wy, *label_wz;
    QLineEdit *EDITWX, *EDITWY, *editwz, *EDITFX, *EDITFY, *editfz;
    QLineEdit *EDITFB, *EDITFR, *editdp;
    TScrollBar *SCFB, *SCFR;
    QToolButton *dlesscontrast, *dmorecontrast, *dlesssaturation, *dmoresaturation;
    QComboBox* ComboBox1;
    QPushButton* dgamma;
    QGroupBox* GammaPanel;
    TBackedPaintBox *PR, *PG, *PB, *PR1, *PG1, *PB1;
    TScrollBar *SCR, *SCG, *SCB;
    QLabel *LBR, *LBG, *LBB;
    QStatusBar* StatusBar1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyAndRepaint();
    void StepBar(TScrollBar* bar, int position);
    std::vector<QLineEdit*> NumericEdits() const;
};

// The window while it exists, else null.
extern TFCRTSET* FCRTSET;

// Shows the window modally on CurrentMonitor; nothing without a widget application.
void ExecuteCalibration(QWidget* parent);

}  // namespace zk350

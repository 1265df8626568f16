// The profile maker wizard: six pages on which the user describes a
// custom-profile request (who asks, which printer, inks and media), reached
// with "Next >" and "< Back" only, and a summary accepted with "OK".
#pragma once

#include <QDialog>

#include <functional>

#include "Drivers/Dialogs/ProfileRequest.h"
#include "Drivers/Dialogs/ProfileWizardModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace zk350 {

class Tfprofilewiz : public QDialog {
    Q_OBJECT
public:
    explicit Tfprofilewiz(QWidget* parent = nullptr);

    // Controls from the working request.
    void LoadRequest();
    // The remembered lists and contact fields into the controls, and back.
    void RestoreStore(const TProfileWizardStore& store);
    TProfileWizardStore StoreFromControls() const;
    // The collect step: the working request and the summary from the controls.
    void Button1Click();
    // Buttons and tabs enabled for the page shown; on "Submit" the collect step.
    void PageControl1Change();

    void dnextClick();
    void dbackClick();
    void dOKClick();
    void Button2Click();
    void RadioDraftClick();
    void radiostandardClick();
    void radiohiresClick();
    void radiocustomClick();
    void RadioGroup1Click() {}

    QStackedWidget* PageControl1 = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* Button3 = nullptr;  // "Help"
    QPushButton* dback = nullptr;
    QPushButton* dnext = nullptr;
    QPushButton* Button2 = nullptr;  // "Cancel"
    // "Your Details"
    QLineEdit* editBusinessname = nullptr;
    QLineEdit* editcontact = nullptr;
    QLineEdit* editaddress1 = nullptr;
    QLineEdit* editaddress2 = nullptr;
    QLineEdit* editcity = nullptr;
    QLineEdit* editphone = nullptr;
    QLineEdit* editfax = nullptr;
    QLineEdit* editemail = nullptr;
    // "Printer Model"
    QComboBox* comboPrinterModel = nullptr;
    QRadioButton* RadioDraft = nullptr;
    QRadioButton* radiostandard = nullptr;
    QRadioButton* radiohires = nullptr;
    QRadioButton* radiocustom = nullptr;
    QLabel* label_prntype = nullptr;
    QLabel* label_Res = nullptr;
    // "Ink/Ribbon"
    QComboBox* comboInkType = nullptr;
    QLineEdit* editinkset = nullptr;
    QComboBox* comboinkmaker = nullptr;
    QLineEdit* editinkbrand = nullptr;
    QLineEdit* editinkcode = nullptr;
    // "Media"
    QComboBox* combomediatype = nullptr;
    QComboBox* combomediamaker = nullptr;
    QComboBox* combomediadesc = nullptr;
    QLineEdit* editmediabrand = nullptr;
    QLineEdit* editmediacode = nullptr;
    // "Submit"
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* dOK = nullptr;

    // The page captions, in order.
    static const char* const PageCaptions[6];

private:
    TProfileWizardTexts ControlTexts() const;
};

// Runs the wizard on `request`: true when the user accepted the summary with
// OK; the request then holds the entered values and profilewiz.ini the
// remembered ones. Without a widget application no window is built and the
// answer is false.
bool ShowProfileWizard(TProfileRequest& request);

// While alive, every wizard ShowProfileWizard opens is handed to `drive` once
// it is shown (a test fills it and presses its buttons as a user would); a
// wizard the driver leaves open is cancelled.
class ScopedProfileWizardDriver {
public:
    using Driver = std::function<void(Tfprofilewiz&)>;
    explicit ScopedProfileWizardDriver(Driver drive);
    ~ScopedProfileWizardDriver();
    ScopedProfileWizardDriver(const ScopedProfileWizardDriver&) = delete;
    ScopedProfileWizardDriver& operator=(const ScopedProfileWizardDriver&) = delete;
    int Runs() const { return runs_; }
    void Drive(Tfprofilewiz& wizard);

private:
    Driver drive_;
    int runs_ = 0;
    ScopedProfileWizardDriver* previous_;
};

}  // namespace zk350

/*
 * Runs a modal six-page dialog that gathers customer, printer, ink and media details and turns
 * them into a profile request. ShowProfileWizard drives it: the remembered entries go into the
 * controls, the caller's request is copied to the global ProfileWizardRequest and laid over them,
 * and the dialog then runs its own loop. Reaching the last page collects the controls back into
 * that global and decides whether OK can be pressed. The caller's request and the ini file are
 * written after acceptance, so a cancelled run leaves both as they were. RestoreStore has to come
 * before LoadRequest, because it blanks the printer model that LoadRequest fills.
 */
#include "Drivers/Dialogs/Tfprofilewiz.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "Platform/MessageBox.h"
#include "Platform/QtApplication.h"
#include "Platform/WindowGrab.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

// The innermost live driver, or null when a person operates the wizard. It is not owned: the
// ScopedProfileWizardDriver objects register and unregister themselves here.
ScopedProfileWizardDriver* g_driver = nullptr;

// The default limit is the request's field length, counted in QChar units and not in encoded
// bytes. The edit has no parent until a layout on a page adopts it.
QLineEdit* Edit(const char* name, int maxLength = static_cast<int>(RequestFieldLength)) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

QComboBox* Combo(const char* name, bool editable) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(editable);
    // Only the accepted request adds entries, never a pressed Enter.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(16);
    return c;
}

QLabel* Heading(const QString& text) {
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    l->setFont(f);
    return l;
}

// Plain text format matters because these labels show strings taken from the request; a "<" in one
// must appear as typed and not start markup.
QLabel* GreyLabel(const char* name) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet("color: #707070;");
    return l;
}

// The wizard's picture: the patches of a profile sheet.
QPixmap SheetPicture(QSize size) {
    QPixmap pm(size);
    pm.fill(QColor(0, 0, 128));
    QPainter p(&pm);
    // Whole cells that fit inside an 8 pixel margin, then centred. For the 110 x 250 picture: 94 /
    // 14 = 6 columns and 234 / 14 = 16 rows, which take 84 x 224 pixels, so x0 and y0 are both 13.
    const int cell = 14, cols = (size.width() - 16) / cell, rows = (size.height() - 16) / cell;
    const int x0 = (size.width() - cols * cell) / 2, y0 = (size.height() - rows * cell) / 2;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Ink amount grows down the sheet, from 0 in the top row to 1 in the bottom one. A
            // picture one row high would divide by zero, hence the test.
            const double t = rows > 1 ? double(r) / (rows - 1) : 0;
            QColor colour;
            // Columns repeat cyan, magenta, yellow, black; six columns give C, M, Y, K, C, M.
            switch (c % 4) {
            case 0: colour = QColor::fromCmykF(t, 0, 0, 0); break;
            case 1: colour = QColor::fromCmykF(0, t, 0, 0); break;
            case 2: colour = QColor::fromCmykF(0, 0, t, 0); break;
            default: colour = QColor::fromCmykF(0, 0, 0, t); break;
            }
            // Patches are 12 pixels in a 14 pixel cell, so 2 pixels of the blue ground separate
            // neighbours.
            p.fillRect(x0 + c * cell + 1, y0 + r * cell + 1, cell - 2, cell - 2, colour);
        }
    return pm;
}

// Replaces the entries but keeps what the user typed. clear() empties the edit line and adding to
// an empty box selects its first entry, so the text is saved beforehand and put back afterwards. A
// box that is not editable ends on its first entry instead.
void SetItems(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    if (box->isEditable()) box->setEditText(text);
}

// Lists the entries in order. Text merely typed into an editable box is not an entry, so it is
// missing here until it has been added through SetItems.
QStringList Items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
}

// Matches the whole text with case. Without a match the first entry is chosen, so a list that
// cannot be typed into still has a value; an empty list gets -1, no selection.
void SelectEqual(QComboBox* box, const QString& text) {
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(i >= 0 ? i : (box->count() ? 0 : -1));
}

}  // namespace

// The order must follow the order in which the constructor adds the pages, since page i takes
// caption i as its object name. Adding a seventh page needs a seventh caption, or that loop reads
// past the end.
const char* const Tfprofilewiz::PageCaptions[6] = {"Information", "Your Details", "Printer Model",
                                                  "Ink/Ribbon",  "Media",        "Submit"};

Tfprofilewiz::Tfprofilewiz(QWidget* parent) : QDialog(parent) {
    setObjectName("fprofilewiz");
    setWindowTitle("Profile Maker Wizard");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* Panel1 = new QFrame;
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    Image2 = new QLabel;
    Image2->setObjectName("Image2");
    // Fixed before the picture is made, because SheetPicture draws to the label's current size.
    Image2->setFixedSize(110, 250);
    Image2->setPixmap(SheetPicture(Image2->size()));
    panelLayout->addWidget(Image2);

    PageControl1 = new QStackedWidget;
    PageControl1->setObjectName("PageControl1");

    // "Information"
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(Heading("Information..."));
        auto* text = new QLabel(
            "This wizard is designed to allow you to enter the required information before "
            "printing out a profile sheet. \r\n\r\nThis information helps us keep track of "
            "incomming profile sheets, and to ensure that you receive your  profile as quickly "
            "as possible.");
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        v->addWidget(text);
        v->addStretch();
        PageControl1->addWidget(page);
    }
    // "Your Details"
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        f->addRow("Business Name", editBusinessname = Edit("editBusinessname"));
        f->addRow("Contact ", editcontact = Edit("editcontact"));
        f->addRow("Street Address", editaddress1 = Edit("editaddress1"));
        f->addRow("City, State", editaddress2 = Edit("editaddress2"));
        // The captions do not follow the member names: editaddress2 takes city and state, while
        // editcity takes country and zip and is handed on as CityZip.
        f->addRow("Country, Zip ", editcity = Edit("editcity"));
        f->addRow("Phone", editphone = Edit("editphone"));
        f->addRow("Fax", editfax = Edit("editfax"));
        f->addRow("Email", editemail = Edit("editemail"));
        PageControl1->addWidget(page);
    }
    // "Printer Model"
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel("Printer Model:"));
        comboPrinterModel = Combo("comboPrinterModel", true);
        v->addWidget(comboPrinterModel);
        v->addWidget(new QLabel("(If your printer is not in this list, type it in!)"));
        v->addSpacing(6);
        auto* res = new QFrame;
        res->setObjectName("RadioGroup1");
        res->setFrameShape(QFrame::StyledPanel);
        auto* g = new QGridLayout(res);
        g->addWidget(new QLabel("Resolution"), 0, 0, 1, 2);
        RadioDraft = new QRadioButton("Draft");
        RadioDraft->setObjectName("RadioDraft");
        radiostandard = new QRadioButton("Normal");
        radiostandard->setObjectName("radiostandard");
        radiohires = new QRadioButton("Hi-Res");
        radiohires->setObjectName("radiohires");
        radiocustom = new QRadioButton("Custom");
        radiocustom->setObjectName("radiocustom");
        // Hidden unless the request itself asks for "CUSTOM"; radiocustomClick then shows it in
        // place of the other three.
        radiocustom->setVisible(false);
        // Checking a button from code emits no clicked signal, so label_Res stays empty here and
        // gets its text from LoadRequest.
        radiostandard->setChecked(true);
        // The group is exclusive by default, so checking one resolution unchecks the one before.
        // The dialog owns it.
        auto* group = new QButtonGroup(this);
        for (QRadioButton* r : {RadioDraft, radiostandard, radiohires, radiocustom}) group->addButton(r);
        g->addWidget(RadioDraft, 1, 0);
        g->addWidget(radiostandard, 2, 0);
        g->addWidget(radiohires, 3, 0);
        g->addWidget(radiocustom, 4, 0);
        // These two labels carry data as well as showing it: ControlTexts reads them back as the
        // request's printer type and resolution, so changing their text changes the result.
        label_prntype = GreyLabel("label_prntype");
        label_Res = GreyLabel("label_Res");
        g->addWidget(label_prntype, 1, 1, Qt::AlignRight);
        g->addWidget(label_Res, 2, 1, Qt::AlignRight);
        g->setColumnStretch(1, 1);
        v->addWidget(res);
        v->addStretch();
        PageControl1->addWidget(page);
    }
    // "Ink/Ribbon"
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        f->addRow("Ink Type:", comboInkType = Combo("comboInkType", false));
        f->addRow("Ink Set:", editinkset = Edit("editinkset"));
        editinkset->setStyleSheet("background-color: #c0c0c0;");
        f->addRow("Ink Manufacturer:", comboinkmaker = Combo("comboinkmaker", true));
        f->addRow("Brand Name:", editinkbrand = Edit("editinkbrand"));
        f->addRow("Code:", editinkcode = Edit("editinkcode"));
        PageControl1->addWidget(page);
    }
    // "Media"
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        f->addRow("Media Type:", combomediatype = Combo("combomediatype", false));
        f->addRow("Manufacturer:", combomediamaker = Combo("combomediamaker", true));
        f->addRow("Media Desc:", combomediadesc = Combo("combomediadesc", true));
        f->addRow("Brand Name:", editmediabrand = Edit("editmediabrand"));
        f->addRow("Code:", editmediacode = Edit("editmediacode"));
        PageControl1->addWidget(page);
    }
    // "Submit"
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(Heading("Finished"));
        v->addWidget(new QLabel("Profile Information:"));
        Memo1 = new QPlainTextEdit;
        Memo1->setObjectName("Memo1");
        Memo1->setReadOnly(true);
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Memo1->setStyleSheet("QPlainTextEdit { background-color: #c0c0c0; }");
        // Puts the tab stops about 10.5 widths of "M" apart (15 x 0.7), measured in the memo's own
        // font so that the columns scale with it.
        Memo1->setTabStopDistance(Memo1->fontMetrics().horizontalAdvance(QString(15, u'M')) * 0.7);
        v->addWidget(Memo1, 1);
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel("Click on OK to accept this information."), 1);
        dOK = new QPushButton("OK");
        dOK->setObjectName("dOK");
        QFont bold = dOK->font();
        bold.setBold(true);
        dOK->setFont(bold);
        dOK->setAutoDefault(false);
        h->addWidget(dOK);
        v->addLayout(h);
        PageControl1->addWidget(page);
    }
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setObjectName(PageCaptions[i]);

    Button3 = new QPushButton("Help");
    Button3->setObjectName("Button3");
    dback = new QPushButton("< Back");
    dback->setObjectName("dback");
    // Set by hand because the first page becomes current before PageControl1Change is connected.
    dback->setEnabled(false);
    dnext = new QPushButton("Next >");
    dnext->setObjectName("dnext");
    dnext->setDefault(true);
    Button2 = new QPushButton("Cancel");
    Button2->setObjectName("Button2");
    // In a dialog an auto-default button takes over the Enter key when it gets the focus. Turning
    // this off keeps Enter on the button chosen with setDefault: Next, and OK on the last page.
    for (QPushButton* b : {Button3, dback, Button2}) b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(Panel1, 0, Qt::AlignTop);
    top->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(dback);
    buttons->addWidget(dnext);
    buttons->addSpacing(8);
    buttons->addWidget(Button2);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(rule);
    main->addLayout(buttons);

    const TProfileWizardStore defaults = TProfileWizardStore::Defaults();
    // Gives the lists usable entries even when nobody restores a saved store afterwards.
    RestoreStore(defaults);

    ConnectHandler(dnext, &QPushButton::clicked, this, &Tfprofilewiz::dnextClick, "dnextClick");
    ConnectHandler(dback, &QPushButton::clicked, this, &Tfprofilewiz::dbackClick, "dbackClick");
    ConnectHandler(dOK, &QPushButton::clicked, this, &Tfprofilewiz::dOKClick, "dOKClick");
    ConnectHandler(Button2, &QPushButton::clicked, this, &Tfprofilewiz::Button2Click, "Button2Click");
    // The radio buttons are connected to clicked, which answers to the user and not to setChecked.
    // Code that checks one, such as LoadRequest, has to call the handler itself.
    ConnectHandler(RadioDraft, &QRadioButton::clicked, this, &Tfprofilewiz::RadioDraftClick,
                   "RadioDraftClick");
    ConnectHandler(radiostandard, &QRadioButton::clicked, this, &Tfprofilewiz::radiostandardClick,
                   "radiostandardClick");
    ConnectHandler(radiohires, &QRadioButton::clicked, this, &Tfprofilewiz::radiohiresClick,
                   "radiohiresClick");
    ConnectHandler(radiocustom, &QRadioButton::clicked, this, &Tfprofilewiz::radiocustomClick,
                   "radiocustomClick");
    ConnectHandler(PageControl1, &QStackedWidget::currentChanged, this,
                   &Tfprofilewiz::PageControl1Change, "PageControl1Change");

    // The client area of the original, or what the fonts here need.
    const QSize size = sizeHint().expandedTo(QSize(458, 303));
    // Taken after the layouts are complete, since sizeHint depends on them. Width and height are
    // raised separately: a hint of 500 x 290 becomes 500 x 303.
    setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // An explicit move also stops QDialog from placing itself over its parent when shown. The
        // available area leaves out task bars.
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

// Overwrites the lists and the customer details; ink set, brands, codes and resolution are left
// alone. The final loop is needed because filling a list that was empty puts its first entry into
// the edit line, which would look like a choice the user had made.
void Tfprofilewiz::RestoreStore(const TProfileWizardStore& s) {
    SetItems(comboinkmaker, s.InkMakers);
    SetItems(comboInkType, s.InkTypes);
    SetItems(combomediadesc, s.MediaDescs);
    SetItems(combomediamaker, s.MediaMakers);
    SetItems(combomediatype, s.MediaTypes);
    SetItems(comboPrinterModel, s.PrinterModels);
    editaddress1->setText(s.Address1);
    editaddress2->setText(s.Address2);
    editBusinessname->setText(s.BusinessName);
    editcity->setText(s.City);
    editcontact->setText(s.Contact);
    editemail->setText(s.Email);
    editfax->setText(s.Fax);
    editphone->setText(s.Phone);
    // Editable lists start with no entry chosen.
    for (QComboBox* c : {comboinkmaker, combomediadesc, combomediamaker, comboPrinterModel})
        c->setEditText(QString());
}

// The counterpart of RestoreStore. It takes the list entries, not the current choices, so a newly
// typed maker has to be added to its box before this is called if it is to be remembered.
TProfileWizardStore Tfprofilewiz::StoreFromControls() const {
    TProfileWizardStore s;
    s.InkMakers = Items(comboinkmaker);
    s.InkTypes = Items(comboInkType);
    s.MediaDescs = Items(combomediadesc);
    s.MediaMakers = Items(combomediamaker);
    s.MediaTypes = Items(combomediatype);
    s.PrinterModels = Items(comboPrinterModel);
    s.Address1 = editaddress1->text();
    s.Address2 = editaddress2->text();
    s.BusinessName = editBusinessname->text();
    s.City = editcity->text();
    s.Contact = editcontact->text();
    s.Email = editemail->text();
    s.Fax = editfax->text();
    s.Phone = editphone->text();
    return s;
}

// Shows the parts of the global request that the caller knows beforehand: media and ink type, ink
// set, printer and resolution. Customer details come from the store instead.
void Tfprofilewiz::LoadRequest() {
    const TProfileRequest& r = ProfileWizardRequest;
    SelectEqual(combomediatype, RequestFieldText(r.MediaType));
    SelectEqual(comboInkType, RequestFieldText(r.InkType));
    editinkset->setText(RequestFieldText(r.InkSetName));
    label_prntype->setText(RequestFieldText(r.PrnType));
    // Set as text and not looked up, so a printer missing from the list is still shown.
    comboPrinterModel->setEditText(RequestFieldText(r.Printer));
    label_Res->setText(RequestFieldText(r.Resolution));
    // The comparison is exact and in capitals, matching the strings the radio handlers write.
    // "NORMAL" needs no branch: the constructor has already checked that button and the label has
    // its text from the line above.
    const std::string res = RequestField(r.Resolution);
    if (res == "DRAFT") {
        RadioDraft->setChecked(true);
        RadioDraftClick();
    } else if (res == "HIRES") {
        radiohires->setChecked(true);
        radiohiresClick();
    } else if (res == "CUSTOM") {
        radiocustom->setChecked(true);
        radiocustomClick();
    }
}

// Snapshot of the controls as plain strings, so that CollectProfileRequest can check and convert
// them without touching a widget.
TProfileWizardTexts Tfprofilewiz::ControlTexts() const {
    TProfileWizardTexts t;
    t.BusinessName = editBusinessname->text();
    t.Contact = editcontact->text();
    t.Address1 = editaddress1->text();
    t.Address2 = editaddress2->text();
    t.CityZip = editcity->text();
    t.Phone = editphone->text();
    t.Fax = editfax->text();
    t.Email = editemail->text();
    t.Printer = comboPrinterModel->currentText();
    t.PrnType = label_prntype->text();
    t.Resolution = label_Res->text();
    t.InkType = comboInkType->currentText();
    t.InkSetName = editinkset->text();
    t.MediaType = combomediatype->currentText();
    t.InkMaker = comboinkmaker->currentText();
    t.InkBrand = editinkbrand->text();
    t.InkCode = editinkcode->text();
    t.MediaMaker = combomediamaker->currentText();
    t.MediaDesc = combomediadesc->currentText();
    t.MediaBrand = editmediabrand->text();
    t.MediaCode = editmediacode->text();
    return t;
}

// Called by PageControl1Change when the last page opens. It rebuilds the memo from the controls
// and lets OK be pressed only if the collected request is complete.
void Tfprofilewiz::Button1Click() {
    QStringList memo;
    // Starts from the current request, so fields that the collection does not set keep the
    // caller's values.
    TProfileRequest collected = ProfileWizardRequest;
    const bool complete = CollectProfileRequest(ControlTexts(), collected, memo);
    // Stored even when incomplete. The caller does not see that state, because ShowProfileWizard
    // copies the global out only after acceptance, and OK is disabled meanwhile.
    ProfileWizardRequest = collected;
    Memo1->setPlainText(memo.join(u'\n'));
    dOK->setEnabled(complete);
}

// Runs after each change of page, whether a button or code made it. With six pages, index 5 gives
// 6 < 6, so Next is disabled and the request is collected. Going back to correct a field and
// returning therefore collects again.
void Tfprofilewiz::PageControl1Change() {
    const int i = PageControl1->currentIndex();
    dnext->setEnabled(i + 1 < PageControl1->count());
    dback->setEnabled(i > 0);
    if (!dnext->isEnabled()) {
        Button1Click();
        // Next has just been disabled, so Enter is passed to OK; dbackClick hands it back.
        dOK->setDefault(true);
    }
}

void Tfprofilewiz::dnextClick() {
    const int i = PageControl1->currentIndex();
    if (i + 1 < PageControl1->count()) PageControl1->setCurrentIndex(i + 1);
}

void Tfprofilewiz::dbackClick() {
    const int i = PageControl1->currentIndex();
    if (i > 0) PageControl1->setCurrentIndex(i - 1);
    // Comes after the page change, which has enabled Next again when leaving the last page.
    dnext->setDefault(true);
}

// Nothing is gathered here: the request was collected when the last page opened.
void Tfprofilewiz::dOKClick() { accept(); }

void Tfprofilewiz::Button2Click() { reject(); }

// The label is what ends up in the request, so these handlers write the exact words LoadRequest
// compares with.
void Tfprofilewiz::RadioDraftClick() { label_Res->setText("DRAFT"); }

void Tfprofilewiz::radiostandardClick() { label_Res->setText("NORMAL"); }

void Tfprofilewiz::radiohiresClick() { label_Res->setText("HIRES"); }

// One way for this window: no handler shows the other three buttons again, so a custom resolution
// cannot be swapped for a standard one.
void Tfprofilewiz::radiocustomClick() {
    radiocustom->setVisible(true);
    for (QRadioButton* r : {RadioDraft, radiostandard, radiohires}) r->setVisible(false);
    label_Res->setText("CUSTOM");
}

// Returns true only when the user accepted, and writes `request` only then. Without a widget
// application it reports to stderr and returns false.
bool ShowProfileWizard(TProfileRequest& request) {
    if (!EnsureQtApplication()) {
        std::fputs("Profile Maker Wizard: no window can be shown here\n", stderr);
        return false;
    }
    Tfprofilewiz wizard(QApplication::activeWindow());
    const std::string iniPath = ProfileWizardIniPath();
    wizard.RestoreStore(TProfileWizardStore::Load(iniPath));
    // The handlers work on the global, so it must hold the caller's values before LoadRequest
    // reads them.
    ProfileWizardRequest = request;
    wizard.LoadRequest();
    if (g_driver) {
        ScopedProfileWizardDriver* driver = g_driver;
        // A zero timer fires once exec() below is running its event loop, so the driver meets a
        // window already on screen. The driver pointer is copied, which keeps this run with the
        // driver registered now.
        QTimer::singleShot(0, &wizard, [driver, &wizard] {
            driver->Drive(wizard);
            // A driver that neither accepted nor cancelled would leave exec() waiting for ever.
            if (wizard.isVisible()) wizard.reject();
        });
    }
    if (wizard.exec() != QDialog::Accepted) return false;

    // The lists learn the entries of the accepted request only.
    const TProfileRequest& r = ProfileWizardRequest;
    // The four boxes that can be typed into. Ink type and media type offer fixed choices, so they
    // have nothing to learn.
    const std::pair<QComboBox*, const TRequestField*> learning[] = {
        {wizard.comboPrinterModel, &r.Printer},
        {wizard.comboinkmaker, &r.InkMaker},
        {wizard.combomediamaker, &r.MediaMaker},
        {wizard.combomediadesc, &r.MediaDesc},
    };
    // Has to happen before StoreFromControls, which saves the entries found in the boxes.
    for (const auto& [box, field] : learning) SetItems(box, LearnedEntries(Items(box), RequestFieldText(*field)));
    // Failing to save costs the user the remembered entries, not the request: the warning is shown
    // and the function still returns true.
    try {
        wizard.StoreFromControls().Save(iniPath);
    } catch (const std::exception& e) {
        ShowMessage(std::string("The wizard's entries were not remembered:\r") + e.what(), "",
                    MsgButtons::Ok, MsgIcon::Warning);
    }
    request = ProfileWizardRequest;
    return true;
}

// Remembers the driver it replaces, so drivers can be nested. They have to be destroyed in reverse
// order, as scopes do, or the destructor would put back the wrong one.
ScopedProfileWizardDriver::ScopedProfileWizardDriver(Driver drive)
    : drive_(std::move(drive)), previous_(g_driver) {
    g_driver = this;
}

ScopedProfileWizardDriver::~ScopedProfileWizardDriver() { g_driver = previous_; }

// Called from the timer in ShowProfileWizard. An empty callback is allowed; the wizard is then
// cancelled after the pictures, if any, are taken.
void ScopedProfileWizardDriver::Drive(Tfprofilewiz& wizard) {
    ++runs_;
    if (!GrabFolder().isEmpty()) {
        for (int i = 0; i < wizard.PageControl1->count(); ++i) {
            // Passing through the last page runs the collection as it would for a user, so the
            // sixth picture, profilewiz-6, shows a filled memo.
            wizard.PageControl1->setCurrentIndex(i);
            GrabWindowOnRequest(&wizard, QString("profilewiz-%1").arg(i + 1));
        }
        // The callback starts from the first page whether or not pictures were taken.
        wizard.PageControl1->setCurrentIndex(0);
    }
    if (drive_) drive_(wizard);
}

}  // namespace zk350

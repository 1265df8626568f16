// The profile maker wizard: its lists, the collect step, the remembered
// entries, and the window driven as a user would.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <cstring>
#include <set>
#include <sys/stat.h>

#include "Drivers/Dialogs/ProfileWizardModel.h"
#include "Drivers/Dialogs/Tfprofilewiz.h"
#include "Drivers/Print/printer_declarations.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

// gtest finds this overload by argument type, so it has to stand in QString's own global
// namespace, outside zk350. A failed comparison then prints the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zk350 {
namespace {

using test::ReadFileText;
using test::WriteFileText;

// A complete form for the collect tests. Fields not set here, such as the address and the media
// code, stay empty and must still get their line in the memo.
TProfileWizardTexts Texts() {
    TProfileWizardTexts t;
    t.BusinessName = "Harbour Signs";
    t.Contact = "Ana Ruiz";
    t.Email = "print@harbour.example";
    t.Printer = "QUARNEL ZK360";
    t.PrnType = "ZK350";
    t.Resolution = "CUSTOM";
    t.InkType = "Pigment";
    t.InkSetName = "CMYK";
    t.MediaType = "MATTE";
    // Five characters more than the 40 that the collected record is expected to keep.
    t.InkBrand = QString(45, 'b');
    return t;
}

TEST(ProfileWizardModel, PrinterListHas96ModelsOf23MakersWithTheirBlanks) {
    std::set<std::string> makers;
    std::string lastMaker;
    int blanks = 0;
    for (const char* m : PrinterModelItems) {
        const std::string s = m;
        const std::string maker = s.substr(0, s.find(' '));
        // A maker is the text before the first blank. A change of maker starts a new group: the
        // maker must not have been seen before, and must sort after the previous one by bytes.
        // Further models of the same maker skip these checks.
        if (maker != lastMaker) {
            EXPECT_EQ(makers.count(maker), 0u) << maker << " not grouped";
            EXPECT_LT(lastMaker, maker);
            makers.insert(maker);
            lastMaker = maker;
        }
        // The comparison counts as 1 or 0, so this adds up the entries with a trailing blank.
        // back() needs at least one character, so the list must not hold an empty entry.
        blanks += s.back() == ' ';
    }
    EXPECT_EQ(makers.size(), 23u);
    EXPECT_EQ(blanks, 38);
    // The trailing blank belongs to the entry. Trimming the table would break this comparison and
    // the count of 38 above.
    EXPECT_STREQ(PrinterModelItems[2], "AUTOTYPE ASPECT SERIES ");
    // The name has a letter outside ASCII, so both sides are decoded from UTF-8 before they are
    // compared.
    EXPECT_EQ(QString::fromUtf8(PrinterModelItems[11]), QString::fromUtf8("CONDÉ WF3600"));
    EXPECT_STREQ(PrinterModelItems[95], "ZBE CHROMIRA ");
}

TEST(ProfileWizardModel, CollectNeedsNameAndEmailAndListsTwentyLines) {
    TProfileRequest r{};
    QStringList memo;
    ASSERT_TRUE(CollectProfileRequest(Texts(), r, memo));
    EXPECT_EQ(RequestField(r.InkBrand), std::string(40, 'b'));
    EXPECT_EQ(RequestField(r.InkSetName), "CMYK");
    // A shorter memo ends the test here, before the indexes up to 19 below are used.
    ASSERT_EQ(memo.size(), 20);
    // Labels are padded to 14 characters before the tab: "Name" gets ten blanks, "Resolution"
    // four. An empty field keeps its label and tab, as the address line shows.
    EXPECT_EQ(memo[0], "Name          \tHarbour Signs");
    EXPECT_EQ(memo[3], "Address       \t");
    EXPECT_EQ(memo[8], "Printer       \tQUARNEL ZK360");
    EXPECT_EQ(memo[10], "Resolution    \tCUSTOM");
    EXPECT_EQ(memo[14], "InkBrand      \t" + QString(40, 'b'));
    EXPECT_EQ(memo[19], "MediaCode     \t");
    for (const QString& l : memo) EXPECT_FALSE(l.contains("CMYK"));  // the ink set is not listed

    // One pass empties the business name, the other the e-mail address, so either gap alone must
    // refuse the request. The memo still holds the 20 lines of the successful call, so equality
    // with the single message also proves that it is replaced and not appended to.
    for (const bool nameMissing : {true, false}) {
        TProfileWizardTexts t = Texts();
        (nameMissing ? t.BusinessName : t.Email) = "";
        EXPECT_FALSE(CollectProfileRequest(t, r, memo));
        EXPECT_EQ(memo, QStringList{MissingFieldsText});
    }
}

// The input list is deliberately out of order: the result comes back sorted even when the typed
// text is already listed. An entry counts as known only if it matches to the last blank, and empty
// text adds nothing, so three entries stay three.
TEST(ProfileWizardModel, ListsLearnTypedEntriesSorted) {
    const QStringList list{"ROLAND SC", "ACCUPLOT 3800", "HP DESIGNJET 500 "};
    EXPECT_EQ(LearnedEntries(list, "MY OWN PRINTER"),
              (QStringList{"ACCUPLOT 3800", "HP DESIGNJET 500 ", "MY OWN PRINTER", "ROLAND SC"}));
    EXPECT_EQ(LearnedEntries(list, "HP DESIGNJET 500 "),
              (QStringList{"ACCUPLOT 3800", "HP DESIGNJET 500 ", "ROLAND SC"}));
    EXPECT_EQ(LearnedEntries(list, "HP DESIGNJET 500"),  // without the blank: another entry
              (QStringList{"ACCUPLOT 3800", "HP DESIGNJET 500", "HP DESIGNJET 500 ", "ROLAND SC"}));
    EXPECT_EQ(LearnedEntries(list, "").size(), 3);
}

TEST(ProfileWizardModel, StoreKeepsBlanksAndQuotesAndRefusesDamage) {
    const std::string path = ProfileWizardIniPath();
    TProfileWizardStore s = TProfileWizardStore::Defaults();
    // Values a plain ini line could easily lose: blanks at either end, quotes and a letter outside
    // ASCII. They must come back exactly as they went in.
    s.InkMakers = {"  Leading", "Trailing  ", "with \"quotes\"", "Café"};
    s.BusinessName = "Harbour \"Signs\" ";
    // A line break would split the one-line entry in the file, so it is expected back as a blank.
    s.Phone = "line\nbreak";
    s.Save(path);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file holds contact data, so it must be readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const TProfileWizardStore back = TProfileWizardStore::Load(path);
    EXPECT_EQ(back.InkMakers, s.InkMakers);
    EXPECT_EQ(back.PrinterModels, s.PrinterModels);
    EXPECT_EQ(back.BusinessName, s.BusinessName);
    EXPECT_EQ(back.Phone, "line break");
    EXPECT_EQ(back.MediaDescs.size(), 17);

    const TProfileWizardStore defaults = TProfileWizardStore::Defaults();
    struct Case {
        const char* what;
        // A std::string built with an explicit length, because the binary case starts with a NUL
        // that would end a plain C string. The huge case is 9 << 20, or 9437184, semicolons.
        std::string text;
    } cases[] = {
        {"count no number", "[InkSets]\ncomboPrinterModel.Items.Count=lots\n"},
        {"count too large", "[InkSets]\ncomboPrinterModel.Items.Count=2000000000\n"},
        {"count negative", "[InkSets]\ncomboPrinterModel.Items.Count=-4\n"},
        {"entry missing", "[InkSets]\ncomboPrinterModel.Items.Count=2\ncomboPrinterModel.Items.0=A\n"},
        {"binary", std::string("\0\1\2\3[InkSets\xFF\n=", 12)},
        {"huge", "[InkSets]\n" + std::string(9 << 20, ';')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileText(path, c.text);
        // Load must neither fail nor keep half of what it read. With a count of 2 and just entry 0
        // present, the "A" is dropped and the default models return. The ink types, which these
        // texts do not mention, must be the defaults as well.
        const TProfileWizardStore got = TProfileWizardStore::Load(path);
        EXPECT_EQ(got.PrinterModels, defaults.PrinterModels);
        EXPECT_EQ(got.InkTypes, defaults.InkTypes);
    }
    ::unlink(path.c_str());
    ::mkdir(path.c_str(), 0700);  // a folder of that name
    // The path now names a folder, which cannot be read as a file, and this too must end in the
    // defaults.
    EXPECT_EQ(TProfileWizardStore::Load(path).MediaTypes, defaults.MediaTypes);
}

// ---------------------------------------------------------------- the window

struct WizardFixture : ::testing::Test {
    TProfileRequest Prefilled() { return PrefilledRequest(PluginSettings); }
    // Moves by the buttons, so the pages in between are entered as they would be for a user. A
    // click on a disabled button does nothing, so a button disabled on the way would keep the loop
    // from ending.
    static void ToPage(Tfprofilewiz& w, int page) {
        while (w.PageControl1->currentIndex() < page) w.dnext->click();
        while (w.PageControl1->currentIndex() > page) w.dback->click();
    }
};

TEST_F(WizardFixture, NextBackRequiredFieldsAndOk) {
    TProfileRequest request = Prefilled();
    SetRequestField(request.MediaType, "SATIN");    // unlisted: the first entry
    SetRequestField(request.InkType, "Solvent");    // unlisted: the first entry
    std::vector<std::pair<bool, bool>> buttons;     // (back, next) on each page
    // The lambda runs while ShowProfileWizard below has the window open. It has to end with a
    // click that closes the window, or that call does not return.
    ScopedProfileWizardDriver driver([&](Tfprofilewiz& w) {
        EXPECT_EQ(w.windowTitle(), "Profile Maker Wizard");
        EXPECT_GE(w.width(), 458);
        EXPECT_GE(w.height(), 303);
        EXPECT_EQ(w.combomediatype->currentText(), "GLOSS");
        EXPECT_EQ(w.comboInkType->currentText(), "Custom");
        EXPECT_EQ(w.comboPrinterModel->currentText(), "Quarnel_ZK350");
        // Still 96, so showing the prefilled printer adds no entry to the list.
        EXPECT_EQ(w.comboPrinterModel->count(), 96);
        EXPECT_EQ(w.label_prntype->text(), "ZK350");
        EXPECT_EQ(w.label_Res->text(), "CUSTOM");
        EXPECT_TRUE(w.radiocustom->isChecked());
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // for a button on a page that is not the current one.
        EXPECT_FALSE(w.radiocustom->isHidden());
        EXPECT_TRUE(w.RadioDraft->isHidden());
        EXPECT_TRUE(w.radiostandard->isHidden());
        EXPECT_TRUE(w.radiohires->isHidden());
        EXPECT_EQ(w.editinkset->text().toStdString(), std::string(InkSetName(PluginSettings.InkSet)));
        for (int i = 0; i < 6; ++i) {
            ToPage(w, i);
            buttons.emplace_back(w.dback->isEnabled(), w.dnext->isEnabled());
        }
        // An e-mail address but no business name: OK stays disabled.
        ToPage(w, 1);
        QTest::keyClicks(w.editemail, "print@harbour.example");
        QTest::keyClicks(w.editBusinessname, QString(45, 'n'));  // the edit takes 40
        // Typing and then clearing leaves an empty field, and the check on the last page must go
        // by what the field holds now.
        w.editBusinessname->clear();
        // Entering the last page collects the request anew, so going back, correcting a field and
        // returning is what turns the refusal into an enabled OK.
        ToPage(w, 5);
        EXPECT_EQ(w.Memo1->toPlainText(), MissingFieldsText);
        EXPECT_FALSE(w.dOK->isEnabled());
        ToPage(w, 1);
        QTest::keyClicks(w.editBusinessname, QString(45, 'n'));
        EXPECT_EQ(w.editBusinessname->text(), QString(40, 'n'));
        ToPage(w, 3);
        // Longer than the record's field. After OK the request must hold 40 characters of it.
        w.editinkbrand->setText(QString(45, 'i'));
        ToPage(w, 5);
        EXPECT_TRUE(w.dOK->isEnabled());
        EXPECT_EQ(w.Memo1->toPlainText().split('\n').size(), 20);
        GrabWindowOnRequest(&w, "profilewiz-6-filled");
        w.dOK->click();
    });
    ASSERT_TRUE(ShowProfileWizard(request));
    EXPECT_EQ(driver.Runs(), 1);
    // Back is off on the first page and Next on the last; the four pages between offer both.
    const std::vector<std::pair<bool, bool>> expected = {
        {false, true}, {true, true}, {true, true}, {true, true}, {true, true}, {true, false}};
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(RequestField(request.BusinessName), std::string(40, 'n'));
    EXPECT_EQ(RequestField(request.Email), "print@harbour.example");
    EXPECT_EQ(RequestField(request.InkBrand), std::string(40, 'i'));
    EXPECT_EQ(RequestField(request.MediaType), "GLOSS");
    EXPECT_EQ(RequestField(request.InkType), "Custom");
    EXPECT_EQ(RequestField(request.Resolution), "CUSTOM");
    EXPECT_EQ(RequestField(request.Printer), "Quarnel_ZK350");
}

TEST_F(WizardFixture, ResolutionRadiosSetTheText) {
    TProfileRequest request = Prefilled();
    SetRequestField(request.Resolution, "NORMAL");
    ScopedProfileWizardDriver driver([&](Tfprofilewiz& w) {
        // With NORMAL the standard button is checked and the custom one hidden, the reverse of the
        // CUSTOM case in the test above.
        EXPECT_TRUE(w.radiostandard->isChecked());
        EXPECT_TRUE(w.radiocustom->isHidden());
        EXPECT_EQ(w.label_Res->text(), "NORMAL");
        ToPage(w, 2);
        w.RadioDraft->click();
        EXPECT_EQ(w.label_Res->text(), "DRAFT");
        // The second click replaces DRAFT, and it is this last choice that must reach the request.
        w.radiohires->click();
        EXPECT_EQ(w.label_Res->text(), "HIRES");
        ToPage(w, 1);
        // The name and the address are required, so without them OK would stay disabled.
        w.editBusinessname->setText("B");
        w.editemail->setText("e@x");
        ToPage(w, 5);
        w.dOK->click();
    });
    ASSERT_TRUE(ShowProfileWizard(request));
    EXPECT_EQ(RequestField(request.Resolution), "HIRES");
}

TEST_F(WizardFixture, RemembersOnlyAfterOkAndLearnsTheAcceptedEntries) {
    const std::string ini = ProfileWizardIniPath();
    // One whole session with the wizard, ended by OK or Cancel. The name and the address are typed
    // only where empty, because a session after an accepted one finds them already filled in.
    auto run = [&](const QString& printer, const QString& maker, bool ok) {
        TProfileRequest request = Prefilled();
        const TProfileRequest before = request;
        ScopedProfileWizardDriver driver([&](Tfprofilewiz& w) {
            ToPage(w, 1);
            if (w.editBusinessname->text().isEmpty()) w.editBusinessname->setText("Harbour Signs");
            if (w.editemail->text().isEmpty()) w.editemail->setText("print@harbour.example");
            ToPage(w, 2);
            w.comboPrinterModel->setEditText("FIRST TRY");
            ToPage(w, 5);  // collected once with the first try
            ToPage(w, 2);
            w.comboPrinterModel->setEditText(printer);
            ToPage(w, 3);
            w.comboinkmaker->setEditText(maker);
            ToPage(w, 5);
            (ok ? w.dOK : w.Button2)->click();
        });
        EXPECT_EQ(ShowProfileWizard(request), ok);
        // Compares whole records, so Cancel may not alter a single byte, not even behind the end
        // of a text.
        if (!ok) EXPECT_EQ(std::memcmp(&request, &before, sizeof request), 0);
        return request;
    };
    run("MY OWN PRINTER ", "Acme Inks", true);
    const std::string saved = ReadFileText(ini);
    ASSERT_FALSE(saved.empty());
    run("CANCELLED PRINTER", "Other", false);
    EXPECT_EQ(ReadFileText(ini), saved);  // Cancel writes nothing

    bool seen = false;
    // Must be in place before ShowProfileWizard is called below. The flag proves that the checks
    // in here ran at all.
    ScopedProfileWizardDriver look([&](Tfprofilewiz& w) {
        seen = true;
        QStringList models;
        for (int i = 0; i < w.comboPrinterModel->count(); ++i)
            models << w.comboPrinterModel->itemText(i);
        // The 96 built-in models and the one accepted entry. "FIRST TRY" was collected on the way
        // but replaced before OK.
        EXPECT_EQ(models.size(), 97);
        EXPECT_TRUE(models.contains("MY OWN PRINTER "));  // its blank kept
        EXPECT_FALSE(models.contains("FIRST TRY"));
        EXPECT_FALSE(models.contains("CANCELLED PRINTER"));
        QStringList sorted = models;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        EXPECT_EQ(models, sorted);
        EXPECT_EQ(w.comboinkmaker->count(), 1);
        EXPECT_EQ(w.comboinkmaker->itemText(0), "Acme Inks");
        // The maker is remembered in the list but is not chosen again when the window opens.
        EXPECT_EQ(w.comboinkmaker->currentText(), "");
        EXPECT_EQ(w.editBusinessname->text(), "Harbour Signs");  // remembered
        EXPECT_EQ(w.editemail->text(), "print@harbour.example");
        w.Button2->click();
    });
    TProfileRequest request = Prefilled();
    EXPECT_FALSE(ShowProfileWizard(request));
    EXPECT_TRUE(seen);
}

TEST_F(WizardFixture, AnUnwritableStoreIsReportedAndTheRequestStillTaken) {
    const std::string ini = ProfileWizardIniPath();
    ::mkdir(ini.c_str(), 0700);
    // A folder now stands at the store's path, so saving fails. The message about it is answered
    // and recorded here.
    ScopedMessageResponder answers;
    TProfileRequest request = Prefilled();
    ScopedProfileWizardDriver driver([&](Tfprofilewiz& w) {
        ToPage(w, 1);
        w.editBusinessname->setText("B");
        w.editemail->setText("e@x");
        ToPage(w, 5);
        w.dOK->click();
    });
    // The failed save costs the user only the remembered entries: the request is still accepted,
    // with a single message.
    EXPECT_TRUE(ShowProfileWizard(request));
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_NE(answers.Messages()[0].text.find("not remembered"), std::string::npos);
    EXPECT_EQ(RequestField(request.BusinessName), "B");
}

}  // namespace
}  // namespace zk350

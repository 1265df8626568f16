// A host's session with the built module, through the loader: start, settings exchange,
// printer description, job record, goodbye.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Drivers/Plugin/PluginObject.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Platform/IniFile.h"
#include "Platform/Paths.h"
#include "Platform/Registry.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Copies the raw bytes of the block, padding included, so that a comparison catches a changed byte
// that no named field covers.
std::vector<uint8_t> Bytes(const TPluginSettings& s) {
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    return {p, p + sizeof s};
}

// Builds a text argument as the exports take it: a 256-byte buffer with the length in the first
// byte and at most 255 characters after it, so "360" starts with 3, '3', '6', '0'.
std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> t(256, 0);
    WriteShortString(t.data(), 255, s);
    return t;
}

// Reads the store directly rather than through the module, so a test can tell what was saved from
// what the module holds in memory. The result is empty when no value is stored.
std::optional<std::vector<uint8_t>> StoredBlock() {
    return Registry::ReadBinary(SettingsRegistryKey, SettingsValueName);
}

class HostSession : public ::testing::Test {
protected:
    void SetUp() override {
        // Initialize_Plugin is deliberately left to the tests: some of them look at the block
        // before it, or prepare the store or the folders first.
        plugin = std::make_unique<TPluginObject>(ZK350_MODULE_PATH);
        ASSERT_TRUE(plugin->Valid);
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, and the logging test leaves the
        // pointer null, so both are checked before calling into the module. Finalize_Plugin has to
        // come before the reset, which destroys the object it is called through.
        if (plugin && plugin->Valid) plugin->Finalize_Plugin();
        plugin.reset();
    }
    TPluginSettings Block() {
        TPluginSettings s;
        // The export fills the block and returns its size, so a changed structure size fails here
        // in whichever test calls this.
        EXPECT_EQ(plugin->Get_Plugin_Data(&s), 2248);
        return s;
    }
    bool Set(int32_t id, const std::string& value) {
        // The temporary buffer lives until the end of the full expression, so its pointer stays
        // valid during the call. A nonzero result means the value was accepted.
        return plugin->Set_Plugin_Datatype(id, Text(value).data()) != 0;
    }
    std::string Get(int32_t id) {
        // Sixteen guard bytes follow the 256 that the export may write; a longer write changes
        // their 0xEE and fails the loop below.
        std::vector<uint8_t> out(256 + 16, 0xEE);
        plugin->Get_Plugin_Datatype(id, out.data());
        for (size_t i = 256; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "past 256 bytes";
        return ReadShortString(out.data(), 255);
    }
    std::unique_ptr<TPluginObject> plugin;
};

TEST_F(HostSession, EveryExportIsFoundByName) {
    EXPECT_EQ(plugin->FileName, ZK350_MODULE_PATH);
    EXPECT_NE(plugin->Handle, nullptr);
    const void* entries[] = {
        (void*)plugin->Query_Printer,        (void*)plugin->Initialize_Plugin,
        (void*)plugin->Plugin_Load_Profile,  (void*)plugin->Plugin_Free_Profile,
        (void*)plugin->Set_Plugin_Preview,   (void*)plugin->Finalize_Plugin,
        (void*)plugin->Set_Plugin_Data,      (void*)plugin->Get_Plugin_Data,
        (void*)plugin->Choose_Plugin_Data,   (void*)plugin->Set_Plugin_Datatype,
        (void*)plugin->Get_Plugin_Datatype,  (void*)plugin->Get_GMA_Data,
        (void*)plugin->Get_GMA_Desc,         (void*)plugin->Get_Plugin_Settings,
        (void*)plugin->Plugin_Rip_BMP,       (void*)plugin->Prepare_PrintJob,
        (void*)plugin->Finalize_PrintJob,    (void*)plugin->Insert_SpotColor,
        (void*)plugin->Force_InkColor,       (void*)plugin->Plugin_SpoolPrintJob,
        (void*)plugin->Plugin_OpenPrinter,   (void*)plugin->Plugin_StartDoc,
        (void*)plugin->Plugin_StartPage,     (void*)plugin->Plugin_StartCut,
        (void*)plugin->Plugin_EndCut,        (void*)plugin->Plugin_EndPage,
        (void*)plugin->Plugin_EndDoc,        (void*)plugin->Plugin_ClosePrinter,
        (void*)plugin->Plugin_PrintRow,      (void*)plugin->Plugin_PrintVector,
        (void*)plugin->Plugin_Status,        (void*)plugin->Plugin_CustomEvent};
    // The index is printed on failure because a null pointer alone does not tell which entry was
    // not found.
    for (size_t i = 0; i < std::size(entries); ++i) EXPECT_NE(entries[i], nullptr) << i;
}

TEST_F(HostSession, TheBlockIsZeroUntilInitialize) {
    const TPluginSettings s = Block();
    // The expected vector has an explicit length, so this checks the size of the structure as well
    // as its zero content.
    EXPECT_EQ(Bytes(s), std::vector<uint8_t>(2248, 0));
}

TEST_F(HostSession, FirstStartStoresTheDefaultsAndWritesTheLogIni) {
    // The test is about a first start, so a block left in the store would make the checks below
    // meaningless; hence the fatal assertion.
    ASSERT_FALSE(StoredBlock());
    plugin->Initialize_Plugin();
    const TPluginSettings s = Block();
    // The store must hold the same bytes as the block in memory, which shows that the defaults
    // were saved whole.
    EXPECT_EQ(StoredBlock(), Bytes(s));
    EXPECT_EQ(s.BlockSize, 2248);
    EXPECT_EQ(ReadShortString(s.ModuleName), "Quarnel_ZK350");
    EXPECT_EQ(s.XDpi, 720);
    EXPECT_EQ(s.NoiseAmount, 5);
    EXPECT_EQ(s.Gcr.InkLimit, 1020);
    EXPECT_EQ(s.Gcr.Smoothing, 0);
    EXPECT_EQ(ReadShortString(s.Gma.Desc), "UNTITLED");

    const std::string logIni = WindowsFolder() + "VESTRELLOG.INI";
    const std::string address =
        GetPrivateProfileString("ADDRESS", "@GMA_LOAD_PROFILE", "", logIni);
    // The address is written as two uppercase hex digits per pointer byte, leading zeros included:
    // 16 digits when a pointer has 8 bytes. The checks that follow refuse other characters and a
    // null address.
    EXPECT_EQ(address.size(), 2 * sizeof(void*));
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
    EXPECT_NE(address, std::string(address.size(), '0'));
    struct stat st {};
    ASSERT_EQ(stat(WindowsFolder().c_str(), &st), 0);
    // The mask 077 picks the permission bits of group and others, so the folder must be open to
    // its owner alone.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(HostSession, ALogIniThatCannotBeWrittenDoesNotStopTheStart) {
    // A folder under the name of the ini file makes opening that file for writing fail, whatever
    // rights the test process has.
    std::filesystem::create_directories(WindowsFolder() + "VESTRELLOG.INI");
    plugin->Initialize_Plugin();
    EXPECT_EQ(StoredBlock(), Bytes(Block()));
    EXPECT_EQ(Block().BlockSize, 2248);
}

TEST_F(HostSession, LaterStartsReadTheStoreAndDoNotWriteIt) {
    setenv("ZK350_HOST_FOLDER", "/opt/rip/", 1);
    // The destructor removes the variable however the test ends, so that later tests in this
    // process do not inherit the folder.
    struct Unset {
        ~Unset() { unsetenv("ZK350_HOST_FOLDER"); }
    } unset;
    plugin->Initialize_Plugin();
    TPluginSettings stored = Block();
    stored.XDpi = 360;
    // A padding byte is changed too: it survives only if the block is read back as a whole and not
    // rebuilt from its known fields.
    stored.Pad290[1] = 0x77;
    WriteShortString(stored.ProfilePath, "paper.icc");
    Registry::WriteBinary(SettingsRegistryKey, SettingsValueName, &stored, sizeof stored);
    // Taken after the direct write and before the second start, so a difference later on can only
    // come from that start.
    const std::string storeBefore = test::ReadFileText(Registry::StorePath());

    plugin->Initialize_Plugin();
    const TPluginSettings s = Block();
    EXPECT_EQ(s.XDpi, 360);
    EXPECT_EQ(s.Pad290[1], 0x77);
    // The bare file name in the store comes back with the host folder and "Profiles/" in front.
    // The comparison below shows that this longer path stays in memory and is not saved.
    EXPECT_EQ(ReadShortString(s.ProfilePath), "/opt/rip/Profiles/paper.icc");
    EXPECT_EQ(test::ReadFileText(Registry::StorePath()), storeBefore);
}

TEST_F(HostSession, DamagedStoresAreReplacedByTheDefaults) {
    struct Case {
        const char* what;
        std::vector<uint8_t> value;  // empty = write the store file as given below
        std::string file;
    };
    std::vector<uint8_t> oversized(3000, 0x11);
    std::vector<uint8_t> shortValue(100, 0x22);
    // Puts the length byte 13 and the 13 letters of the module name at offset 4, so the value
    // carries the right name and is wrong by its length.
    std::memcpy(shortValue.data() + 4, "\x0dQuarnel_ZK350", 14);
    const Case cases[] = {
        {"short", shortValue, {}},
        {"oversized", oversized, {}},
        {"bad encoding", {}, "[software\\Vestrel]\r\nQuarnel_ZK350=B:%%not base64%%\r\n"},
        {"other type", {}, "[software\\Vestrel]\r\nQuarnel_ZK350=S:hello\r\n"},
        {"garbage", {}, std::string("\x01\x02[[[=\xff\xfe\r\n=\n[software\\Vestrel\n", 30)},
    };
    for (const Case& c : cases) {
        // Each case starts without the store file, because the previous one ended with valid
        // defaults in it.
        std::filesystem::remove(Registry::StorePath());
        if (!c.value.empty())
            Registry::WriteBinary(SettingsRegistryKey, SettingsValueName, c.value.data(),
                                  c.value.size());
        else
            std::ofstream(Registry::StorePath(), std::ios::binary) << c.file;
        plugin->Initialize_Plugin();
        const TPluginSettings s = Block();
        EXPECT_EQ(s.BlockSize, 2248) << c.what;
        EXPECT_EQ(s.XDpi, 720) << c.what;
        EXPECT_EQ(s.NoiseAmount, 5) << c.what;
        // Using defaults in memory is not enough: the damaged value must also have been
        // overwritten with them.
        EXPECT_EQ(StoredBlock(), Bytes(s)) << c.what;
    }
}

TEST_F(HostSession, AStoreThatCannotBeReadOrWrittenStillLeavesTheDefaults) {
    // An existing file of that name would make creating the folder fail, so it goes first.
    std::filesystem::remove(Registry::StorePath());
    std::filesystem::create_directories(Registry::StorePath());  // a folder where the file goes
    plugin->Initialize_Plugin();
    const TPluginSettings s = Block();
    EXPECT_EQ(s.BlockSize, 2248);
    EXPECT_EQ(s.YDpi, 720);
    // The start must neither remove the folder nor put a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(Registry::StorePath()));
}

TEST_F(HostSession, QueryPrinterFillsExactly580Bytes) {
    plugin->Initialize_Plugin();
    // The last 20 of the 600 bytes are guards, so a description that grows beyond 580 bytes is
    // caught here.
    std::vector<uint8_t> buffer(600, 0xEE);
    plugin->Query_Printer(reinterpret_cast<TPrinterDescription*>(buffer.data()));
    for (size_t i = 580; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
    TPrinterDescription d;
    // Copying into a real object avoids reading the structure through a byte buffer that may not
    // be aligned for it.
    std::memcpy(&d, buffer.data(), 580);
    EXPECT_EQ(d.DescriptionVersion, 100);
    EXPECT_EQ(ReadShortString(d.DriverDescription), "Quarnel ZK350 Driver V2.0");
    EXPECT_EQ(d.MediaWidthMm, 1045);
    EXPECT_EQ(d.MediaLengthMm, 0);
    EXPECT_EQ(d.SettingsSize, 2248);

    // A block with an index outside the roll table reports the default roll.
    TPluginSettings s = Block();
    s.RollWidthIndex = 1000000;
    // The exchange accepts this index, since it checks the size and the module name; the range has
    // to be handled where the index is used.
    plugin->Set_Plugin_Data(&s, sizeof s);
    plugin->Query_Printer(reinterpret_cast<TPrinterDescription*>(buffer.data()));
    std::memcpy(&d, buffer.data(), 580);
    EXPECT_EQ(d.MediaWidthMm, 1045);
    // A null buffer must be tolerated; the test passes this line simply by not crashing.
    plugin->Query_Printer(nullptr);
}

TEST_F(HostSession, SettingsBlockExchange) {
    plugin->Initialize_Plugin();
    const TPluginSettings live = Block();
    TPluginSettings foreign = live;
    WriteShortString(foreign.ModuleName, "Quarnel_ZK351");
    TPluginSettings wrongLength = live;
    // The length byte is raised from 13 to 20 while the letters stay, so the name no longer
    // matches although its first 13 characters do.
    wrongLength.ModuleName[0] = 20;
    // The big buffer begins with a valid block that has a changed resolution byte. If an oversized
    // call were accepted, even in part, the comparison would show it.
    std::vector<uint8_t> big(1 << 16, 0);
    std::memcpy(big.data(), &live, sizeof live);
    big[1960] = 1;  // XDpi would change
    struct Case {
        const char* what;
        const void* buffer;
        int32_t size;
    };
    const Case refused[] = {
        {"2249 bytes", big.data(), 2249}, {"huge", big.data(), 1 << 16},
        {"foreign", &foreign, 2248},      {"length byte", &wrongLength, 2248},
        {"zero", &foreign, 0},            {"negative", &foreign, -5},
        {"null", nullptr, 100},
    };
    for (const Case& c : refused) {
        plugin->Set_Plugin_Data(c.buffer, c.size);
        // Comparing with the block from the start also catches a refused call that had already
        // copied some bytes.
        EXPECT_EQ(Bytes(Block()), Bytes(live)) << c.what;
    }

    // These 18 bytes equal the start of the current block, so a short call must leave the block as
    // it was; clearing the bytes beyond the given length would show up.
    uint8_t head[18];
    std::memcpy(head, &live, sizeof head);
    plugin->Set_Plugin_Data(head, sizeof head);
    EXPECT_EQ(Bytes(Block()), Bytes(live));

    // With a null buffer the call just reports the size, which lets a host ask how much room it
    // needs.
    EXPECT_EQ(plugin->Get_Plugin_Data(nullptr), 2248);
    // Nothing of the exchange reaches the store.
    TPluginSettings changed = live;
    changed.XDpi = 360;
    plugin->Set_Plugin_Data(&changed, sizeof changed);
    EXPECT_EQ(Block().XDpi, 360);
    EXPECT_EQ(StoredBlock(), Bytes(live));
}

TEST_F(HostSession, ValuesByIdentifier) {
    plugin->Initialize_Plugin();
    // Dereferencing is valid because Initialize_Plugin has just stored the defaults. The copy is
    // compared at the end to show that setting values leaves the store alone.
    const std::vector<uint8_t> stored = *StoredBlock();
    struct Case {
        int32_t id;
        const char* text;
        bool result;
        int32_t readId;
        const char* readBack;
    };
    // The rows run in order on one block, so a refused text must leave the value of an earlier
    // row: "abc" for 17 still reads 360. Halves go to the even neighbour, 210.5 to 210 but 211.5
    // to 212. Some identifiers accept a text yet read back empty.
    const Case cases[] = {
        {17, "360", true, 17, "360"},        {17, "abc", false, 17, "360"},
        {18, "1440", true, 18, "1440"},      {15, "-1", true, 15, "-1"},
        {15, "2", true, 15, "2"},            {19, "210.5", true, 19, "210"},
        {19, "211.5", true, 19, "212"},      {19, "210.6", true, 19, "211"},
        {20, "297", true, 20, "297"},        {20, "x", false, 20, "297"},
        {10, "/p/a.icc", true, 10, "/p/a.icc"}, {14, "/o/b.prn", true, 14, "/o/b.prn"},
        {12, "anything", true, 12, ""},      {23, "", false, 17, "360"},
        {23, "4711", true, 11, ""},          {21, "0", true, 21, ""},
        {9, "x", true, 9, ""},               {24, "x", true, 24, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.id, c.text), c.result) << c.id << " " << c.text;
        EXPECT_EQ(Get(c.readId), c.readBack) << c.id << " " << c.text;
    }
    // A null text is an empty one.
    EXPECT_FALSE(plugin->Set_Plugin_Datatype(17, nullptr));
    // Whether the empty text is accepted depends on the identifier: the number 17 refuses it,
    // while the text 10 takes it and is cleared.
    EXPECT_TRUE(plugin->Set_Plugin_Datatype(10, nullptr));
    EXPECT_EQ(Get(10), "");
    // The longest text fills the whole 256-byte buffer and no more.
    const std::string longest(255, 'q');
    EXPECT_TRUE(Set(14, longest));
    EXPECT_EQ(Get(14), longest);
    plugin->Get_Plugin_Datatype(14, nullptr);
    EXPECT_EQ(StoredBlock(), stored);
}

TEST_F(HostSession, FixedAnswersAndStubs) {
    plugin->Initialize_Plugin();
    const std::vector<uint8_t> before = Bytes(Block());
    for (int32_t index : {-1, 0, 1, 5, 1000}) {
        // One length byte and 19 characters make 20 bytes; the other 8 are guards. The index makes
        // no difference to the answer, not even a negative one.
        std::vector<uint8_t> text(20 + 8, 0xEE);
        plugin->Get_GMA_Desc(index, text.data());
        EXPECT_EQ(text[0], 19);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data()) + 1, 19), "Not implimented yet");
        for (size_t i = 20; i < text.size(); ++i) EXPECT_EQ(text[i], 0xEE);
    }
    plugin->Get_GMA_Desc(0, nullptr);
    EXPECT_EQ(plugin->Get_GMA_Data(1, 0, 100, 100), nullptr);
    EXPECT_EQ(plugin->Get_GMA_Data(2, 0, 100, 100), nullptr);
    EXPECT_EQ(plugin->Get_GMA_Data(3, 0, 100, 100), nullptr);
    EXPECT_EQ(plugin->Force_InkColor(1, 2, 3), 0);
    EXPECT_EQ(plugin->Plugin_CustomEvent(7, -7), 0);
    EXPECT_EQ(plugin->Plugin_SpoolPrintJob(nullptr), 0);
    plugin->Plugin_Load_Profile();
    plugin->Plugin_Free_Profile();
    plugin->Set_Plugin_Preview(nullptr);
    // The stubs called above must leave the whole block unchanged, not just return their fixed
    // values.
    EXPECT_EQ(Bytes(Block()), before);
}

TEST_F(HostSession, JobRecordFromTheBlock) {
    plugin->Initialize_Plugin();
    // Makes the two resolutions differ, so that swapping them in the record would be noticed: 360
    // * 210 is 75600 and 720 * 297 is 213840.
    EXPECT_TRUE(Set(17, "360"));
    std::vector<uint8_t> buffer(944 + 8, 0xEE);
    plugin->Get_Plugin_Settings(reinterpret_cast<TJobSettings*>(buffer.data()));
    for (size_t i = 944; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE);
    TJobSettings job;
    std::memcpy(&job, buffer.data(), sizeof job);
    EXPECT_EQ(job.XDpi, 360);
    EXPECT_EQ(job.XDpiTimes210, 360 * 210);
    EXPECT_EQ(job.YDpiTimes297, 720 * 297);
    EXPECT_EQ(job.ChannelCount, 4);
    EXPECT_EQ(job.ErrorDiffusion, 1);
    EXPECT_EQ(job.QueueIndex, -1);
    EXPECT_EQ(job.Copies, 1);
    EXPECT_EQ(ReadShortString(job.StageText), "Initializing Printjob...");
    plugin->Get_Plugin_Settings(nullptr);
}

TEST_F(HostSession, TheLoaderLogsItsCallsWhenTheLogIsOn) {
    // The fixture's object was loaded with the log off. It has to go before the log is switched
    // on, so that the file starts with the load of the second object.
    plugin.reset();
    const std::string log = WindowsFolder() + "loader.log";
    DebugLogFileName = log;
    DebugLogEnabled = true;
    plugin = std::make_unique<TPluginObject>(ZK350_MODULE_PATH);
    ASSERT_TRUE(plugin->Valid);
    // This is the loader's own wrapper, which takes a plain C string and writes the log lines
    // checked below; the exports used elsewhere take a length-prefixed text.
    EXPECT_EQ(plugin->SetDatatype(17, "360"), 1);
    EXPECT_EQ(plugin->SetDatatype(17, "x"), 0);
    // Destroying the object writes the final log lines, so this must happen while the log is still
    // on and before the file is read.
    plugin.reset();
    DebugLogEnabled = false;

    const std::string text = test::ReadFileText(log);
    const std::string expectedStart = std::string(" Create Plugin: ") + ZK350_MODULE_PATH + "\n LoadLib: ";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    // Just the start of the log is compared by position. These pieces are searched for one by one,
    // so other lines may stand between them, except within the last piece, where the two lines
    // must be adjacent.
    for (const char* line : {"\n Valid\n", "\n-@Initialize_Plugin= ", "\nPI: SET DATATYPE 23 0\n",
                             "\nPI: SET DATATYPE 17 360\n", "\nPI: DESTROY\nPI: SET DATATYPE 23 \n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// The user's locale is read once per process, so this runs in a child of the test program
// started with a German locale.
TEST(HostLocale, PageSizesFollowTheUsersLocale) {
    // The variable tells the two runs apart: without it the test starts itself again as a child,
    // with it the checks below run. It also keeps the child from starting another child.
    if (!std::getenv("ZK350_LOCALE_CHILD")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZK350_LOCALE_CHILD", "1");
        env.insert("LC_ALL", "de_DE.UTF-8");
        env.insert("LANG", "de_DE.UTF-8");
        child.setProcessEnvironment(env);
        // Merging the channels puts the child's failure messages into the output that the parent
        // prints.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=HostLocale.PageSizesFollowTheUsersLocale"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // An exit code of 0 could also come from a run whose filter matched nothing, so the output
        // must say that one test passed. Renaming this test means changing the filter too.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    TPluginObject plugin(ZK350_MODULE_PATH);
    ASSERT_TRUE(plugin.Valid);
    plugin.Initialize_Plugin();
    const auto set = [&](int32_t id, const char* text) {
        std::vector<uint8_t> t = Text(text);
        return plugin.Set_Plugin_Datatype(id, t.data()) != 0;
    };
    uint8_t out[256];
    // The comma is the decimal sign here, and the half goes to the even number, so 211,5 is read
    // back as 212.
    EXPECT_TRUE(set(19, "211,5"));
    plugin.Get_Plugin_Datatype(19, out);
    EXPECT_EQ(ReadShortString(out), "212");
    EXPECT_FALSE(set(19, "1.500"));  // a group separator here, refused
    EXPECT_FALSE(set(19, "210.5"));
    TPluginSettings s;
    plugin.Get_Plugin_Data(&s);
    // The float nearest to 215.9 is 215.899993896484375. The answer shows it with 15 significant
    // digits and a decimal comma, so neither rounding to whole millimetres nor a float-length text
    // would match.
    s.PageHeightMm = 215.9f;
    plugin.Set_Plugin_Data(&s, sizeof s);
    plugin.Get_Plugin_Datatype(20, out);
    EXPECT_EQ(ReadShortString(out), "215,899993896484");
    // No fixture cleans up here, so the module is finalized by hand before the object goes out of
    // scope.
    plugin.Finalize_Plugin();
}

}  // namespace
}  // namespace zk350

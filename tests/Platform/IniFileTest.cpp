#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>

#include "Platform/IniFile.h"
#include "Platform/Paths.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

TEST(IniFile, WindowsRulesCaseFirstMatchOrderAndLineEndings) {
    const std::string path = test::MakeTempFolder("ini") + "a.ini";
    test::WriteFileText(path,
         "; head comment\r\n"
         "[Info]\r\n"
         "Name = First \r\n"
         "name=Second\r\n"
         "\r\n"
         "[GMA_0]\r\n"
         "DESC=x\r\n"
         "[info]\r\n"
         "Late=1\r\n");
    {
        TBigIniFile ini(path);
        EXPECT_EQ(ini.ReadString("INFO", "NAME", "?"), "First");  // first match, trimmed
        EXPECT_EQ(ini.ReadString("Info", "Late", "?"), "?");      // only the first section counts
        EXPECT_TRUE(ini.SectionExists("gma_0"));
        EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Info", "GMA_0"}));
        ini.WriteString("info", "NEW", "v");
        ini.WriteString("INFO", "name", "Changed");
    }
    EXPECT_EQ(test::ReadFileText(path),
              "; head comment\r\n"
              "[Info]\r\n"
              "Name=Changed\r\n"
              "name=Second\r\n"
              "NEW=v\r\n"
              "\r\n"
              "[GMA_0]\r\n"
              "DESC=x\r\n"
              "[info]\r\n"
              "Late=1\r\n");
}

TEST(IniFile, ValuesAndKeysCannotInjectLines) {
    const std::string path = test::MakeTempFolder("ini") + "b.ini";
    {
        TBigIniFile ini(path);
        ini.WriteString("S", "DESC", "evil\r\n[Other]\r\nKEY=1");
        ini.WriteString("S", "a=b", "1");
        ini.WriteString("T]x", "[k", "2");
    }
    TBigIniFile back(path);
    EXPECT_EQ(back.ReadSections().size(), 2u);
    EXPECT_FALSE(back.SectionExists("Other"));
    EXPECT_EQ(back.ReadSection("S").size(), 2u);
    EXPECT_EQ(back.ReadString("S", "DESC", ""), "evil  [Other]  KEY=1");
}

TEST(IniFile, IntegersInRangeOrTheDefault) {
    const std::string path = test::MakeTempFolder("ini") + "c.ini";
    const struct {
        const char* text;
        int32_t read;  // with the default 42
    } cases[] = {
        {"12", 12}, {"+12", 12}, {"-7", -7}, {"0x1", 1}, {"$ff", 255},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"0xFFFFFFFF", -1},  // a hexadecimal text is a bit pattern
        // Out of range: the default, never a wrapped value.
        {"4294967295", 42}, {"2147483648", 42}, {"-2147483649", 42}, {"0x100000000", 42},
        // Not numbers.
        {"word", 42}, {"+-5", 42}, {"-+5", 42}, {"++5", 42}, {"+", 42}, {"-", 42},
        {"12abc", 42}, {"1 2", 42}, {"0x", 42}, {"0x-5", 42}, {"$+5", 42}, {"$", 42},
    };
    std::string text = "[S]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "K" + std::to_string(i) + "=" + cases[i].text + "\n";
    test::WriteFileText(path, text);
    TBigIniFile ini(path);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.ReadInteger("S", "K" + std::to_string(i), 42), cases[i].read) << cases[i].text;
    EXPECT_EQ(ini.ReadInteger("S", "missing", 9), 9);
    EXPECT_EQ(GetPrivateProfileInt("S", "K8", 7, path), 7);
    ini.WriteString("S", "K0", "12");
    EXPECT_FALSE(ini.Modified());  // an unchanged value does not dirty the file
}

TEST(IniFile, AValuesTrailingCarriageReturnSurvivesRewrites) {
    const std::string path = test::MakeTempFolder("ini") + "cr.ini";
    // Lines end in LF; x holds one CR, y text and a CR.
    test::WriteFileText(path, "[S]\nx=\r\r\ny=a\r\r\n");
    for (int round = 0; round < 3; ++round) {
        TBigIniFile ini(path);
        ASSERT_EQ(ini.ReadString("S", "x", "?"), "\r") << round;
        ASSERT_EQ(ini.ReadString("S", "y", "?"), "a\r") << round;
        ini.WriteString("S", "n", std::to_string(round));  // forces a rewrite
    }
}

// A NUL is a byte like any other: the file is not changed by writing back
// what was read, and a value written with one reads back as written.
TEST(IniFile, ANulInAValueReadsBackAsWritten) {
    const std::string path = test::MakeTempFolder("ini") + "nul.ini";
    const std::string text = std::string("[MON_0]\r\nDESC=Left\0Right\r\n[K\0a]\r\nx=1\r\n[K\0b]\r\nx=2\r\n", 50);
    test::WriteFileText(path, text);
    {
        TBigIniFile ini(path);
        const std::string desc = ini.ReadString("MON_0", "DESC", "");
        EXPECT_EQ(desc, std::string("Left\0Right", 10));
        ini.WriteString("MON_0", "DESC", desc);
        EXPECT_FALSE(ini.Modified());
        // Names differ after a NUL too.
        EXPECT_EQ(ini.ReadString(std::string("k\0B", 3), "x", ""), "2");
        ini.WriteString("MON_0", "Other", std::string("\0in\0", 4));
    }
    const TBigIniFile back(path);
    EXPECT_EQ(back.ReadString("MON_0", "Other", ""), std::string("\0in\0", 4));
    EXPECT_EQ(back.ReadString("MON_0", "DESC", ""), std::string("Left\0Right", 10));
}

TEST(IniFile, NonRegularFileIsRefused) {
    const std::string dir = test::MakeTempFolder("ini");
    const std::string fifo = dir + "pipe.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(TBigIniFile{fifo}, std::runtime_error);
    EXPECT_THROW(TBigIniFile{dir}, std::runtime_error);
}

// A rewrite that the disk refuses part-way (here a file-size limit below the
// new text) is reported, and the old file stays whole with no temporary left.
TEST(IniFile, AWriteThatFailsLeavesTheOldFileWhole) {
    const std::string folder = test::MakeTempFolder("limit");
    const std::string path = folder + "store.ini";
    std::string old = "; kept\r\n[S]\r\n";
    for (int i = 0; i < 150; ++i) old += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    ASSERT_GT(old.size(), 2048u);
    const std::vector<std::string> listing = {"store.ini"};

    test::WriteFileText(path, old);
    TBigIniFile ini(path);
    ini.WriteString("S", "New", "x");
    {
        test::FileSizeLimit limit(1024);
        try {
            ini.UpdateFile();
            ADD_FAILURE() << "a cut write was reported as written";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_THROW(WritePrivateProfileString("S", "Key1", "changed", path), std::runtime_error);
    }
    EXPECT_EQ(test::ReadFileText(path), old);
    EXPECT_EQ(test::FolderListing(folder), listing);
    // The change is still pending, and goes out once the disk takes it.
    EXPECT_TRUE(ini.Modified());
    ini.UpdateFile();
    EXPECT_EQ(TBigIniFile(path).ReadString("S", "New", ""), "x");
}

TEST(IniFile, PrivateProfileGoesToTheWindowsFolder) {
    WritePrivateProfileString("ADDRESS", "@GMA_LOAD_PROFILE", "00ABCDEF", "VESTRELLOG.INI");
    const std::string path = WindowsFolder() + "VESTRELLOG.INI";
    EXPECT_EQ(test::ReadFileText(path), "[ADDRESS]\r\n@GMA_LOAD_PROFILE=00ABCDEF\r\n");
    EXPECT_EQ(GetPrivateProfileString("address", "@gma_load_profile", "", "vestrellog.ini"),
              "00ABCDEF");
    struct stat st {};
    ASSERT_EQ(::stat(WindowsFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace zk350

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "Platform/IniFile.h"
#include "Platform/Paths.h"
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

TEST(IniFile, IntegersDecimalAndHexadecimal) {
    const std::string path = test::MakeTempFolder("ini") + "c.ini";
    test::WriteFileText(path, "[S]\nA=12\nB=0x1\nC=$ff\nD=word\nE=-7\n");
    TBigIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("S", "A", 0), 12);
    EXPECT_EQ(ini.ReadInteger("S", "B", 0), 1);
    EXPECT_EQ(ini.ReadInteger("S", "C", 0), 255);
    EXPECT_EQ(ini.ReadInteger("S", "D", 42), 42);
    EXPECT_EQ(ini.ReadInteger("S", "E", 0), -7);
    EXPECT_EQ(ini.ReadInteger("S", "missing", 9), 9);
    ini.WriteString("S", "A", "12");
    EXPECT_FALSE(ini.Modified());  // an unchanged value does not dirty the file
}

TEST(IniFile, NonRegularFileIsRefused) {
    const std::string dir = test::MakeTempFolder("ini");
    const std::string fifo = dir + "pipe.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(TBigIniFile{fifo}, std::runtime_error);
    EXPECT_THROW(TBigIniFile{dir}, std::runtime_error);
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

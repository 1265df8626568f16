// The ten folder settings: stored, factory and fallback folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Drivers/Gamut/FolderSettings.h"
#include "Platform/Paths.h"
#include "Platform/Registry.h"
#include "support/TestEnvironment.h"

using namespace zk350;
namespace fs = std::filesystem;

namespace {

class FolderSettings : public ::testing::Test {
protected:
    void SetUp() override {
        host = test::MakeTempFolder("host");
        setenv("ZK350_HOST_FOLDER", host.c_str(), 1);
    }
    void TearDown() override { unsetenv("ZK350_HOST_FOLDER"); }
    std::string host;
};

struct Setting {
    const char* value;
    std::string (*getter)();
    std::string (*factory)();
    const char* subfolder;  // below the host folder
};

const Setting kHostSettings[] = {
    {"DocumentDir", GetDocumentDir, DefaultDocumentDir, "Documents"},
    {"ImageDir", GetImageDir, DefaultImageDir, "Images"},
    {"EMFDir", GetEMFDir, DefaultEMFDir, "Layers"},
    {"ProfileDir", GetProfileDir, DefaultProfileDir, "Profiles"},
    {"DataDir", GetDataDir, DefaultDataDir, "Data"},
    {"CacheDir", GetCacheDir, DefaultCacheDir, "Cache"},
    {"RipDir", GetRipDir, DefaultRipDir, "Ripped"},
    {"CutDir", GetCutDir, DefaultCutDir, "Cutfiles"},
};

}  // namespace

TEST_F(FolderSettings, FactoryFoldersBelowTheHostFolder) {
    for (const Setting& s : kHostSettings) {
        EXPECT_EQ(s.factory(), host) << s.value;
        EXPECT_EQ(s.getter(), host) << s.value;
        fs::create_directory(host + s.subfolder);
        EXPECT_EQ(s.factory(), host + s.subfolder + "/") << s.value;
        EXPECT_EQ(s.getter(), host + s.subfolder + "/") << s.value;
    }
    // The user's private temporary folder, never the shared one itself.
    const std::string temp = test::TestRoot() + "tmp/Vestrel-" + std::to_string(::geteuid()) + "/";
    EXPECT_EQ(DefaultTempDir(), temp);
    EXPECT_EQ(GetTempDir(), temp);
    // When that folder is refused, the host folder.
    fs::remove(temp);
    fs::create_directory_symlink(test::TestRoot() + "tmp", temp.substr(0, temp.size() - 1));
    EXPECT_EQ(DefaultTempDir(), host);
    // The system spool folder when there is one, else the host folder.
    EXPECT_EQ(DefaultSpoolDir(), fs::is_directory("/var/spool") ? "/var/spool/" : host);
}

TEST_F(FolderSettings, StoredFolderWins) {
    const std::string mine = test::MakeTempFolder("mine");
    const std::string bare = mine.substr(0, mine.size() - 1);
    const Setting others[] = {{"TempDir", GetTempDir, DefaultTempDir, ""},
                           {"SpoolDir", GetSpoolDir, DefaultSpoolDir, ""}};
    for (const Setting& s : kHostSettings) {
        fs::create_directory(host + s.subfolder);
        // Stored without the trailing separator: the getter appends one.
        Registry::WriteString(kFolderSettingsKey, s.value, bare);
        EXPECT_EQ(s.getter(), mine) << s.value;
    }
    for (const Setting& s : others) {
        Registry::WriteString(kFolderSettingsKey, s.value, bare);
        EXPECT_EQ(s.getter(), mine) << s.value;
    }
}

TEST_F(FolderSettings, VanishedOrForeignFolderFallsBackWithoutWriting) {
    Registry::WriteString(kFolderSettingsKey, "ProfileDir", "D:\\Prof");
    EXPECT_EQ(GetProfileDir(), host);
    const std::string gone = test::MakeTempFolder("gone");
    Registry::WriteString(kFolderSettingsKey, "DataDir", gone);
    fs::remove(gone);
    fs::create_directory(host + "Data");
    EXPECT_EQ(GetDataDir(), host + "Data/");
    EXPECT_EQ(ReadPathSetting("DataDir"), gone);  // nothing written back
    // A file of that name is not a folder.
    std::ofstream(host + "plain").put('x');
    Registry::WriteString(kFolderSettingsKey, "DataDir", host + "plain");
    EXPECT_EQ(GetDataDir(), host + "Data/");
}

TEST_F(FolderSettings, ReadPathSettingMissingIsEmpty) {
    EXPECT_EQ(ReadPathSetting("ProfileDir"), "");
    EXPECT_TRUE(Registry::KeyExists(kFolderSettingsKey));
    Registry::WriteInteger(kFolderSettingsKey, "ImageDir", 5);
    EXPECT_EQ(ReadPathSetting("ImageDir"), "");
}

TEST_F(FolderSettings, WritePathSettingMakesFoldersAndAppendsTheSeparator) {
    const std::string target = host + "New/Sub";
    WritePathSetting("ProfileDir", target);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(ReadPathSetting("ProfileDir"), target + "/");
    EXPECT_EQ(GetProfileDir(), target + "/");

    // Already ending in a separator: kept as it is.
    WritePathSetting("ImageDir", host + "Pics/");
    EXPECT_EQ(ReadPathSetting("ImageDir"), host + "Pics/");

    // The empty text is stored; the getter then gives the factory folder.
    WritePathSetting("ProfileDir", "");
    ASSERT_TRUE(Registry::ValueExists(kFolderSettingsKey, "ProfileDir"));
    EXPECT_EQ(ReadPathSetting("ProfileDir"), "");
    EXPECT_EQ(GetProfileDir(), host);

    // A folder that cannot be made is stored as the empty text.
    std::ofstream(host + "file").put('x');
    WritePathSetting("CacheDir", host + "file/below");
    ASSERT_TRUE(Registry::ValueExists(kFolderSettingsKey, "CacheDir"));
    EXPECT_EQ(ReadPathSetting("CacheDir"), "");
}

TEST_F(FolderSettings, TypedFoldersAreResolvedAgainstTheHostFolder) {
    // Run from another working folder, which must stay untouched.
    const std::string work = test::MakeTempFolder("work");
    const fs::path before = fs::current_path();
    fs::current_path(work);
    struct Case {
        const char* typed;
        std::string stored;  // "" when refused
    } const cases[] = {
        {"New\\Sub", host + "New/Sub/"},
        {"rel/dir", host + "rel/dir/"},
        {"E:\\New\\Sub", ""},
        {"\\\\server\\share", ""},
    };
    for (const Case& c : cases) {
        WritePathSetting("DataDir", c.typed);
        EXPECT_EQ(ReadPathSetting("DataDir"), c.stored) << c.typed;
        if (!c.stored.empty()) EXPECT_TRUE(fs::is_directory(c.stored)) << c.typed;
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(work));
}

/*
 * Checks how the settings block is loaded from the registry, saved to it and reset to defaults.
 * Tests put raw bytes under the settings key with Store, fill the global PluginSettings with a
 * different pattern, call the loader and compare whole blocks. The registry value, the host folder
 * variable and the globals outlive a single test, so each test sets up what it relies on, except
 * the first, which needs the value to be absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Registry.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

std::vector<uint8_t> Bytes(const TPluginSettings& s) {
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    return {p, p + sizeof s};
}

TPluginSettings PatternBlock(uint8_t seed) {
    TPluginSettings s;
    auto* bytes = reinterpret_cast<uint8_t*>(&s);
    for (size_t i = 0; i < sizeof s; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + seed);
    // An absolute path is loaded unchanged. A bare file name would be completed with the host's
    // folder and break the whole-block comparisons.
    WriteShortString(s.ProfilePath, "/abs/profile.icc");
    return s;
}

void Store(const std::vector<uint8_t>& bytes) {
    Registry::WriteBinary(SettingsRegistryKey, SettingsValueName, bytes.data(), bytes.size());
}

// Nothing may have stored the value yet, so this test stands ahead of those that call Store.
TEST(LoadSettingsFromRegistry, MissingValueReadsNothing) {
    PluginSettings = PatternBlock(1);
    const auto before = Bytes(PluginSettings);
    EXPECT_FALSE(LoadSettingsFromRegistry());
    EXPECT_EQ(Bytes(PluginSettings), before);
}

// Unlike SetPluginData, loading does not check the module name; the full length is enough.
TEST(LoadSettingsFromRegistry, AWholeValueIsTakenEvenWithAForeignName) {
    TPluginSettings stored = PatternBlock(2);
    WriteShortString(stored.ModuleName, "Someone_Else");
    Store(Bytes(stored));
    PluginSettings = PatternBlock(9);
    EXPECT_TRUE(LoadSettingsFromRegistry());
    EXPECT_EQ(Bytes(PluginSettings), Bytes(stored));
}

TEST(LoadSettingsFromRegistry, ShortOversizedAndWronglyTypedValues) {
    const TPluginSettings live = PatternBlock(3);
    const std::vector<uint8_t> stored = Bytes(PatternBlock(4));

    // 100 bytes overwrite the start of the block and report no whole block.
    Store({stored.begin(), stored.begin() + 100});
    PluginSettings = live;
    // False does not mean untouched here: the first 100 bytes now come from the stored value and
    // the rest from the live block.
    EXPECT_FALSE(LoadSettingsFromRegistry());
    std::vector<uint8_t> expected = Bytes(live);
    std::copy(stored.begin(), stored.begin() + 100, expected.begin());
    EXPECT_EQ(Bytes(PluginSettings), expected);

    // Too long or not binary: missing, block untouched.
    std::vector<uint8_t> longer = stored;
    longer.push_back(0);
    Store(longer);
    PluginSettings = live;
    EXPECT_FALSE(LoadSettingsFromRegistry());
    EXPECT_EQ(Bytes(PluginSettings), Bytes(live));

    // The string has exactly as many characters as the block has bytes, so only the value's type
    // can give it away.
    Registry::WriteString(SettingsRegistryKey, SettingsValueName, std::string(2248, 'x'));
    EXPECT_FALSE(LoadSettingsFromRegistry());
    EXPECT_EQ(Bytes(PluginSettings), Bytes(live));

    Store({});
    EXPECT_FALSE(LoadSettingsFromRegistry());
    EXPECT_EQ(Bytes(PluginSettings), Bytes(live));
}

TEST(LoadSettingsFromRegistry, ABareProfileNameLiesInTheHostsProfilesFolder) {
    setenv("ZK350_HOST_FOLDER", "/opt/rip", 1);
    // Only a name without any folder part is completed. A relative path with a separator stays as
    // it is, and an empty path stays empty instead of turning into the folder.
    const std::pair<const char*, const char*> cases[] = {
        {"paper.icc", "/opt/rip/Profiles/paper.icc"},
        {"/abs/paper.icc", "/abs/paper.icc"},
        {"sub/paper.icc", "sub/paper.icc"},
        {"C:\\Profiles\\paper.icc", "C:\\Profiles\\paper.icc"},
        {"", ""},
    };
    for (const auto& [stored, loaded] : cases) {
        TPluginSettings s = PatternBlock(5);
        WriteShortString(s.ProfilePath, stored);
        Store(Bytes(s));
        EXPECT_TRUE(LoadSettingsFromRegistry());
        EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), loaded) << stored;
    }
    // The completed path is cut to the field.
    TPluginSettings s = PatternBlock(6);
    // The folder prefix has 18 characters, so the full path would have 268. The field holds 255,
    // which keeps the prefix and the first 237 characters of the name.
    WriteShortString(s.ProfilePath, std::string(250, 'n'));
    Store(Bytes(s));
    EXPECT_TRUE(LoadSettingsFromRegistry());
    EXPECT_EQ(PluginSettings.ProfilePath[0], 255);
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath).substr(0, 18), "/opt/rip/Profiles/");
}

TEST(SaveSettingsToRegistry, WritesTheWholeBlockAsIs) {
    PluginSettings = PatternBlock(7);
    SaveSettingsToRegistry();
    // The names are spelled out, unlike in Store, so that this pins the place in the registry
    // itself.
    EXPECT_EQ(Registry::ReadBinary("\\SOFTWARE\\VESTREL", "quarnel_zk350"), Bytes(PluginSettings));
}

TEST(ResetSettingsToDefaults, ColourAndPrinterDefaultsKeepingInkLimitAngleAndPadding) {
    PluginSettings = PatternBlock(8);
    const TPluginSettings before = PluginSettings;
    CurrentGcr.InkLimit = 700;
    CurrentGcr.BeginAt = 0.3;
    ResetSettingsToDefaults();

    EXPECT_EQ(PluginSettings.ProfilePath[0], 0);
    EXPECT_EQ(PluginSettings.Gcr.BeginAt, 0);
    EXPECT_EQ(PluginSettings.Gcr.Smoothing, 0);
    EXPECT_EQ(PluginSettings.Gcr.FullAt, 1);
    EXPECT_EQ(PluginSettings.Gcr.Effect, 1);
    EXPECT_EQ(PluginSettings.Gcr.Mode, 1);
    // The ink limit survives from CurrentGcr, not from the old block, whose bytes were the
    // pattern. The 0.3 put into BeginAt is reset, and both records must end up identical.
    EXPECT_EQ(PluginSettings.Gcr.InkLimit, 700);
    EXPECT_EQ(std::memcmp(&PluginSettings.Gcr, &CurrentGcr, sizeof CurrentGcr), 0);

    TGMASettings gma = before.Gma;
    InitGMARecord(gma);
    EXPECT_EQ(std::memcmp(&PluginSettings.Gma, &gma, sizeof gma), 0);
    EXPECT_EQ(PluginSettings.DitherType, 0);
    EXPECT_EQ(PluginSettings.NoiseAmount, 5);
    EXPECT_EQ(PluginSettings.XDpi, 720);
    EXPECT_EQ(PluginSettings.QueueIndex, -1);
    EXPECT_TRUE(HasOwnModuleName(PluginSettings));

    // These bytes still hold the pattern of seed 8, so a reset that cleared the whole block first
    // would fail here.
    EXPECT_EQ(std::memcmp(PluginSettings.ScreenAngles, before.ScreenAngles, 64), 0);
    EXPECT_EQ(PluginSettings.Pad27[0], before.Pad27[0]);
    EXPECT_EQ(std::memcmp(PluginSettings.Pad290, before.Pad290, 6), 0);
}

}  // namespace
}  // namespace zk350

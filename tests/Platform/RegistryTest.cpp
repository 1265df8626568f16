/*
 * Checks the store behind the Registry calls: values come back with their type and bytes, key and
 * value names match without regard to case, and a failed change leaves nothing changed. The tests
 * use the public calls, and the last one also compares the store file's full contents. Key paths
 * start with a backslash, and blanks in them count.
 */
#include <gtest/gtest.h>

#include "Platform/Paths.h"
#include "Platform/Registry.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

const std::string kKey = "\\software\\Vestrel";

TEST(Registry, ValuesKeepTheirTypeAndBytes) {
    std::vector<uint8_t> block(2248);
    // Seven shares no factor with 256, so the block runs through all byte values, zero and line
    // breaks among them; at i = 37 the product 259 becomes 3.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    Registry::WriteBinary(kKey, "Quarnel_ZK350", block.data(), block.size());
    // Blanks at the ends, "=", ";", brackets and a line break could each be misread in a text
    // store, so they must survive as written.
    Registry::WriteString(kKey, "ProfileDir", "  /tmp/odd=name;[x]\n ");
    Registry::WriteInteger(kKey, "Count", -5);

    EXPECT_EQ(Registry::ReadBinary("\\SOFTWARE\\vestrel", "quarnel_zk350"), block);
    EXPECT_EQ(Registry::ReadString(kKey, "ProfileDir"), "  /tmp/odd=name;[x]\n ");
    EXPECT_EQ(Registry::ReadInteger(kKey, "Count"), -5);
    // A value of another type reads as missing.
    EXPECT_FALSE(Registry::ReadBinary(kKey, "ProfileDir"));
    EXPECT_FALSE(Registry::ReadString(kKey, "Quarnel_ZK350"));
    EXPECT_FALSE(Registry::ReadInteger(kKey, "Missing"));
}

TEST(Registry, BlanksAtTheEndsOfAKeyMakeAnotherKey) {
    for (const char* key : {"\\software\\Spaced", "\\software\\Spaced ", " \\software\\Spaced"})
        Registry::WriteString(key, "Name", std::string("in [") + key + "]");
    // Each key holds its own spelling. If blanks were trimmed, the three writes would share one
    // value and this would return the last text.
    EXPECT_EQ(Registry::ReadString("\\software\\Spaced", "Name"), "in [\\software\\Spaced]");
    EXPECT_EQ(Registry::ReadString("\\software\\Spaced ", "Name"), "in [\\software\\Spaced ]");
    EXPECT_EQ(Registry::ReadString(" \\software\\Spaced", "Name"), "in [ \\software\\Spaced]");
    EXPECT_FALSE(Registry::KeyExists("\\software\\Spaced  "));
}

TEST(Registry, NamesAreEscapedAndListed) {
    const std::string presets = "\\software\\Vestrel\\Quarnel_ZK350";
    // A key can exist without values: it is found, yet lists no names.
    Registry::CreateKey(presets);
    EXPECT_TRUE(Registry::KeyExists(presets));
    EXPECT_TRUE(Registry::ValueNames(presets).empty());
    const uint8_t one = 1;
    for (const char* name : {"../etc/passwd", "a=b", "[Section]", "plain name"})
        Registry::WriteBinary(presets, name, &one, 1);
    // Names come back unescaped and in the order they were written above.
    EXPECT_EQ(Registry::ValueNames(presets),
              (std::vector<std::string>{"../etc/passwd", "a=b", "[Section]", "plain name"}));
    EXPECT_TRUE(Registry::DeleteValue(presets, "A=B"));
    EXPECT_FALSE(Registry::ValueExists(presets, "a=b"));
    EXPECT_EQ(Registry::ValueNames(presets).size(), 3u);
    EXPECT_FALSE(Registry::KeyExists("\\software\\Other"));
}

// Every change rewrites the store; one the disk refuses is reported and the
// store keeps every value it held.
TEST(Registry, AChangeThatCannotBeWrittenFailsAndKeepsTheStore) {
    std::vector<uint8_t> block(2248, 0x5a);
    Registry::WriteBinary(kKey, "Quarnel_ZK350", block.data(), block.size());
    Registry::WriteString(kKey, "ProfileDir", "/profiles/");
    const std::string before = test::ReadFileText(Registry::StorePath());
    // The store must be well above the 1024-byte limit set below, so that even the rewrite after a
    // delete cannot fit.
    ASSERT_GT(before.size(), 2048u);
    const std::vector<uint8_t> other(2248, 0x33);
    // These are plain function pointers, so the lambdas capture nothing: kKey is reachable as a
    // global, and the block comes in as an argument.
    const struct {
        const char* what;
        void (*change)(const std::vector<uint8_t>&);
    } changes[] = {
        {"binary", [](const std::vector<uint8_t>& b) { Registry::WriteBinary(kKey, "Quarnel_ZK350", b.data(), b.size()); }},
        {"string", [](const std::vector<uint8_t>&) { Registry::WriteString(kKey, "ImageDir", std::string(200, 'i')); }},
        {"integer", [](const std::vector<uint8_t>&) { Registry::WriteInteger(kKey, "Count", 7); }},
        {"new key", [](const std::vector<uint8_t>&) { Registry::CreateKey(kKey + "\\Presets"); }},
        {"delete", [](const std::vector<uint8_t>&) { Registry::DeleteValue(kKey, "ProfileDir"); }},
    };
    for (const auto& c : changes) {
        {
            // The limit ends with the inner braces, before the store is read back.
            test::FileSizeLimit limit(1024);
            EXPECT_THROW(c.change(other), std::runtime_error) << c.what;
        }
        EXPECT_TRUE(test::ReadFileText(Registry::StorePath()) == before) << c.what;
    }
    // A failed rewrite must not leave a half-written file beside the store either.
    EXPECT_EQ(test::FolderListing(WindowsFolder()), std::vector<std::string>{"registry.ini"});
    // Later reads must give the old block too, not the one whose write failed.
    EXPECT_EQ(Registry::ReadBinary(kKey, "Quarnel_ZK350"), block);
}

}  // namespace
}  // namespace zk350

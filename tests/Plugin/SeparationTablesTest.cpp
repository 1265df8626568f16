// The separation tables: the cell fillers, the build with its white fix-up
// and job options, the cache it reads and writes, threads, and spot colours.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/LutCache.h"
#include "Drivers/Plugin/SeparationTables.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "support/ModuleRecords.h"
#include "support/TestEnvironment.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

using TInks = std::array<uint8_t, 8>;

// Drives the table build from a profile, the job options and a black-generation record to the
// finished InkTables, and checks cells, cache files, cache keys, threads and spot colours. The
// build works on global records, so the fixture saves and restores them around each test, and a
// fresh cache folder keeps one test's files from feeding another. Expected inks mostly come from
// calling GenericCellInks or ProfileCellInks on the colour a cell stands for: in RGB tables index
// i means 4 x i, except that 64 means 255.
class SeparationTables : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) savedHome_ = old;
        ::setenv("XDG_CACHE_HOME", test::MakeTempFolder("cache").c_str(), 1);
        savedSettings_ = PluginSettings;
        savedJob_ = JobSettings;
        savedGcr_ = CurrentGcr;
        ResetSettingsToDefaults();
        PluginSettings.Gcr = GcrPresets[4];  // amounts pass unchanged
        // 1020 is four inks at 255, so the limit cuts nothing from a four-ink amount.
        PluginSettings.Gcr.InkLimit = 1020;
        CurrentGcr = PluginSettings.Gcr;
        FreeInkTables();
        savedGma_ = CurrentGMA;
        savedLcMap_ = LCMapEnabled;
        // Reports 2^40 free bytes, so whether a cache file is written does not depend on the disk
        // of the machine running the test.
        CacheFreeSpaceProbe = [](const std::string&, uint64_t& free) {
            free = uint64_t{1} << 40;
            return true;
        };
    }
    void TearDown() override {
        FreeColorLUT();
        ::setenv("XDG_CACHE_HOME", savedHome_.c_str(), 1);
        CacheFreeSpaceProbe = FileSystemFreeSpace;
        UseDefaultProfileOption = DisableGmaOption = DisableLutCacheOption = 0;
        LutBuildThreads = 0;
        // The builds loaded profiles: back to no profile at all.
        FinalizeProfileState();
        InitProfileState();
        // Put back only after the profile state has been reset, so that nothing the reset does to
        // these two outlasts the test.
        CurrentGMA = savedGma_;
        LCMapEnabled = savedLcMap_;
        PluginSettings = savedSettings_;
        JobSettings = savedJob_;
        CurrentGcr = savedGcr_;
    }
    // Builds with every box answered; returns the boxes' texts.
    std::vector<std::string> Build(int32_t mode, int32_t inks) {
        // The responder answers each box with Ok, so a warning cannot hold up the build, and it
        // keeps the messages so that a test can count them.
        ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
        BuildColorLUT(mode, inks);
        std::vector<std::string> texts;
        for (const auto& m : boxes.Messages()) texts.push_back(m.text);
        return texts;
    }
    // The cell's values in the tables that exist; the others read as `want`.
    static TInks Cell(int32_t i, int32_t j, int32_t k, const TInks& want = {}) {
        // Passing the expected inks as `want` makes the entries without a table compare equal to
        // themselves, so one comparison of eight values works for any ink count. Without `want`
        // they read as 0, which is why some six-ink expectations end in 0, 0.
        TInks v = want;
        for (int t = 0; t < 8; ++t)
            if (InkTables[t]) v[t] = InkTables[t][LutCell(i, j, k)];
        return v;
    }
    static std::vector<uint8_t> AllTables(int32_t inks) {
        std::vector<uint8_t> all;
        // One table after another in ink order, which is also the byte layout of a cache file.
        for (int t = 0; t < inks; ++t) all.insert(all.end(), InkTables[t].get(), InkTables[t].get() + kLutCells);
        return all;
    }
    // The cache file of the build's snapshot, taken as the build takes it:
    // once the profile is loaded with its lookup table.
    static std::string CacheFile(int32_t mode, int32_t inks) {
        // The key covers the working black-generation record and the nodes of the loaded lookup
        // table, so the profile and both records must be in place before the snapshot. Taken
        // earlier, it could name a different file than the build uses.
        LoadProfile(PluginSettings.ProfilePath, 1, 0.0);
        SetCurrentGMA(PluginSettings.Gma);
        SetCurrentGcr(PluginSettings.Gcr);
        const std::string name = LutCacheFileName(TakeLutBuildSnapshot(mode, inks).Key);
        LoadProfile(PluginSettings.ProfilePath, 0, 0.0);
        return name;
    }

private:
    std::string savedHome_;
    TPluginSettings savedSettings_{};
    TJobSettings savedJob_{};
    TGcrSettings savedGcr_{};
    TGMASettings savedGma_{};
    bool savedLcMap_ = false;
};

TEST_F(SeparationTables, GenericCellsAreGreyComponentInks) {
    struct Case {
        int32_t r, g, b;
        TInks stored;  // K C M Y O G R B, 255 = no ink
    } cases[] = {
        {0, 0, 0, {0, 255, 255, 255, 255, 255, 255, 255}},
        {255, 0, 0, {255, 255, 0, 0, 255, 255, 255, 255}},
        {255, 255, 255, {255, 255, 255, 255, 255, 255, 255, 255}},
        {100, 100, 200, {200, 255 - 127, 255 - 127, 255, 255, 255, 255, 255}},
    };
    // For 100, 100, 200 the largest component is 200: black is 255 - 200 = 55, stored as 200, and
    // cyan and magenta are (200 - 100) * 255 / 200 = 127, stored as 128. Blue is itself the
    // largest, so yellow gets nothing and stays 255.
    for (const Case& c : cases) EXPECT_EQ(GenericCellInks(c.r, c.g, c.b), c.stored) << c.r << "," << c.g << "," << c.b;
    // The ink curves apply last; red and blue get no ink, whatever their curves.
    InkCurves.Curve[InkK][0] = 9;
    // Curves are indexed by the stored value, where 0 is full ink and 255 is none. Black's entry 0
    // therefore changes the black cell, while entry 255 of red and blue would show in every cell
    // if those curves were applied.
    InkCurves.Curve[InkR][255] = 7;
    InkCurves.Curve[InkB][255] = 3;
    EXPECT_EQ(GenericCellInks(0, 0, 0), (TInks{9, 255, 255, 255, 255, 255, 255, 255}));
}

// Eight-ink tables: the profile and generic fills write 255 into red and blue
// whatever those curves give to no ink; only the white fix-up, an ink-coded
// pixel, passes them through the curves.
TEST_F(SeparationTables, RedAndBlueTablesHoldNoInk) {
    // Lists the identity curve 0, 1, 2 and so on up to 254, then the given last value, so only the
    // entry for no ink differs from an unchanged curve.
    auto endingAt = [](int last) {
        std::string list;
        for (int v = 0; v < 256; ++v) list += std::to_string(v == 255 ? last : v) + (v < 255 ? "," : "");
        return list;
    };
    const std::string profile = test::MakeTempFolder("curves") + "curves.ini";
    test::WriteFileText(profile, "[Curves]\nRed=" + endingAt(200) + "\nBlue=" + endingAt(100) + "\n");
    WriteShortString(PluginSettings.ProfilePath, profile);
    for (const uint8_t generic : {0, 1})
        for (const int32_t mode : {1, 2}) {
            // The cache is on here, but the generic option and the mode both enter its key, so
            // each of the four builds makes its own tables instead of reading the previous ones.
            UseDefaultProfileOption = generic;
            Build(mode, 8);
            ASSERT_TRUE(InkTables[6] && InkTables[7]);
            int others = 0;
            for (int32_t cell = 0; cell < kLutCells; ++cell) {
                // Undoes LutCell, where 4225 is 65 x 65. Cell 43580 gives 43580 / 4225 = 10, 43580
                // / 65 % 65 = 20 and 43580 % 65 = 30.
                const int32_t i = cell / 4225, j = cell / 65 % 65, k = cell % 65;
                // White in RGB tables is the eight cells with each index at 63 or 64. In Lab
                // tables it is one cell: full lightness at 64, and a and b at 32, since 32 * 4 -
                // 128 = 0.
                const bool white = mode == 1 ? i >= 63 && j >= 63 && k >= 63
                                             : i == 64 && j == 32 && k == 32;
                const TInks v = Cell(i, j, k);
                if (white) {
                    EXPECT_EQ(v[InkR], 200) << i << "," << j << "," << k;
                    EXPECT_EQ(v[InkB], 100) << i << "," << j << "," << k;
                } else if (v[InkR] != 255 || v[InkB] != 255) {
                    // Counted rather than checked one by one, so a wrong fill gives one failure
                    // and not one for each of up to 274625 cells.
                    ++others;
                }
            }
            EXPECT_EQ(others, 0) << "mode " << mode << (generic ? ", generic" : ", profile");
        }
}

TEST_F(SeparationTables, AnRgbJobWithoutAProfileGetsGenericTablesAfterAWarning) {
    WriteShortString(PluginSettings.ProfilePath, "/no/such/profile.ini");
    const auto boxes = Build(1, 6);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "No Profile selected!\nYou will not obtain correct results.");
    // Six inks leave the red and blue tables unallocated.
    for (int t = 0; t < 8; ++t) EXPECT_EQ(InkTables[t] != nullptr, t < 6) << t;
    EXPECT_EQ(Cell(0, 0, 0, GenericCellInks(0, 0, 0)), GenericCellInks(0, 0, 0));
    EXPECT_EQ(Cell(16, 32, 48, GenericCellInks(64, 128, 192)), GenericCellInks(64, 128, 192));
    EXPECT_EQ(Cell(64, 0, 64, GenericCellInks(255, 0, 255)), GenericCellInks(255, 0, 255));
    // This cell borders the eight white ones and must keep its own colour, 248, 255, 255, when the
    // white fix-up runs.
    EXPECT_EQ(Cell(62, 64, 64, GenericCellInks(248, 255, 255)), GenericCellInks(248, 255, 255));
    // A profile path that names a folder is no profile either.
    WriteShortString(PluginSettings.ProfilePath, test::MakeTempFolder("a-folder.icc"));
    ASSERT_EQ(Build(1, 4).size(), 1u);
    EXPECT_EQ(Cell(16, 32, 48, GenericCellInks(64, 128, 192)), GenericCellInks(64, 128, 192));
    // The gamut-mapping method 2 asks for generic tables without the box.
    PluginSettings.Gma.Method = 2;
    EXPECT_TRUE(Build(1, 4).empty());
}

TEST_F(SeparationTables, PaperWhiteCarriesOnlyWhatTheCurvesGiveToNoInk) {
    // A profile whose cyan curve puts ink on paper white, printed generically.
    std::string cyan;
    // An identity curve except that no ink, 255, becomes 250, which is a trace of cyan on bare
    // paper.
    for (int v = 0; v < 256; ++v) cyan += std::to_string(v == 255 ? 250 : v) + (v < 255 ? "," : "");
    const std::string profile = test::MakeTempFolder("curves") + "curves.ini";
    test::WriteFileText(profile, "[Curves]\nCyan=" + cyan + "\n");
    WriteShortString(PluginSettings.ProfilePath, profile);
    UseDefaultProfileOption = 1;
    for (int32_t mode : {1, 2}) {
        const auto boxes = Build(mode, 6);
        EXPECT_EQ(boxes.size(), 1u);
        // Only six tables exist, so the two zeros are never compared with a table; Cell hands them
        // back from `white`.
        const TInks white = {255, 250, 255, 255, 255, 255, 0, 0};
        if (mode == 1) {
            for (int32_t i : {63, 64})
                for (int32_t j : {63, 64})
                    for (int32_t k : {63, 64}) EXPECT_EQ(Cell(i, j, k, white), white) << i << j << k;
            // Red 248 against a maximum of 255 gives cyan 7, stored as 248, and the curve leaves
            // 248 as it is. A value of 250 here would mean the fix-up had reached one cell too
            // far.
            EXPECT_EQ(Cell(62, 64, 64)[InkC], 248) << "only the eight cells next to white";
        } else {
            EXPECT_EQ(Cell(64, 32, 32, white), white);
        }
    }
}

TEST_F(SeparationTables, InkCodedJobsHaveNoTables) {
    // Tables must exist first, otherwise the check below could not tell that the ink-coded build
    // frees them.
    ASSERT_TRUE(Build(1, 4).size() == 1);
    ASSERT_TRUE(InkTables[0]);
    // A limit that differs from the one SetUp chose, to show that the block's record becomes
    // current even when no table is built.
    PluginSettings.Gcr.InkLimit = 700;
    EXPECT_TRUE(Build(5, 4).empty()) << "no box";
    for (const auto& t : InkTables) EXPECT_FALSE(t);
    EXPECT_EQ(CurrentGcr.InkLimit, 700) << "the block's record is the working one";
}

TEST_F(SeparationTables, TheSecondJobReadsTheCacheAndABadFileIsRebuilt) {
    Build(1, 4);
    const std::string name = CacheFile(1, 4);
    ASSERT_FALSE(name.empty());
    std::vector<uint8_t> file = test::ReadFileBytes(name);
    ASSERT_EQ(file.size(), 4u * kLutCells);
    EXPECT_EQ(file, AllTables(4));

    // A file of ours with a marked cell: the next build reads it.
    file[LutCell(10, 20, 30)] = 77;
    test::WriteFileText(name, std::string(file.begin(), file.end()));
    Build(1, 4);
    EXPECT_EQ(Cell(10, 20, 30)[0], 77);
    EXPECT_EQ(test::ReadFileBytes(name), file) << "a read is not written back";

    // Too short, or a link to a file of the right size: rebuilt and replaced.
    test::WriteFileText(name, std::string(file.begin(), file.end() - 1));
    // The file is one byte short of four tables but still holds the marked cell, so 77 would show
    // that it had been read.
    Build(1, 4);
    EXPECT_EQ(Cell(10, 20, 30, GenericCellInks(40, 80, 120)), GenericCellInks(40, 80, 120));
    EXPECT_EQ(test::ReadFileBytes(name).size(), 4u * kLutCells);

    // The link's target has the right size and the marked cell, so being a link is the only ground
    // for turning it down.
    const std::string planted = test::MakeTempFolder("planted") + "tables";
    test::WriteFileText(planted, std::string(file.begin(), file.end()));
    ASSERT_EQ(::unlink(name.c_str()), 0);
    ASSERT_EQ(::symlink(planted.c_str(), name.c_str()), 0);
    Build(1, 4);
    EXPECT_EQ(Cell(10, 20, 30, GenericCellInks(40, 80, 120)), GenericCellInks(40, 80, 120));
    EXPECT_EQ(test::ReadFileBytes(planted), file) << "the link's target is not written";
    struct stat st {};
    // lstat looks at the name itself; stat would follow a link and report the regular file behind
    // it.
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(SeparationTables, ACacheThatCannotTakeTheTablesNeverFailsTheJob) {
    const std::string name = CacheFile(1, 4);
    // A folder under the file's own name can neither be read as tables nor be replaced by a file,
    // so both reading and writing the cache fail while the job has to go on.
    ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);  // a folder where the file goes
    EXPECT_NO_THROW(Build(1, 4));
    EXPECT_EQ(Cell(0, 0, 0, GenericCellInks(0, 0, 0)), GenericCellInks(0, 0, 0));
    ::rmdir(name.c_str());

    CacheFreeSpaceProbe = [](const std::string&, uint64_t& free) {
        // Exactly the needed amount still counts as too little: the free space must be greater
        // than this for the tables to be written.
        free = kCacheFreeSpaceNeeded;
        return true;
    };
    Build(1, 4);
    EXPECT_TRUE(test::ReadFileBytes(name).empty()) << "a full disk skips the writing";

    CacheFreeSpaceProbe = FileSystemFreeSpace;
    DisableLutCacheOption = 1;
    Build(1, 4);
    EXPECT_TRUE(test::ReadFileBytes(name).empty()) << "the option keeps the cache out";
}

TEST_F(SeparationTables, TheCacheKeyIsTheHashOfEveryInputTheBuildReads) {
    WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
    LoadProfile(PluginSettings.ProfilePath, 1, 0.0);
    // Asserted because one of the cases below changes a node of this table through the pointer.
    ASSERT_TRUE(CurrentGamutTransform);
    const uint32_t base = TakeLutBuildSnapshot(1, 4).Key;
    // The same inputs must give the same key twice, or the comparisons below would prove nothing.
    EXPECT_EQ(TakeLutBuildSnapshot(1, 4).Key, base);
    EXPECT_NE(TakeLutBuildSnapshot(2, 4).Key, base);
    EXPECT_NE(TakeLutBuildSnapshot(1, 6).Key, base);

    // Each change shapes some table, so each must change the key; the record
    // is put back before the next.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"generic option", [] { UseDefaultProfileOption = 1; }},
        {"lightness and chroma stage", [] { LCMapEnabled = !LCMapEnabled; }},
        {"padding byte of the GMA set", [] { PluginSettings.Gma.Pad1545[0] ^= 1; }},
        {"ink limit", [] { CurrentGcr.InkLimit += 1; }},
        {"ink curve", [] { InkCurves.Curve[InkM][10] ^= 1; }},
        {"black-generation table", [] { BlackGenTables.Table[L_TO_KR][3] ^= 1; }},
        {"printer gamut", [] { PrinterGamut.Cell(3, 4).Radius += 1; }},
        {"mapped source gamut", [] { MappedSourceGamut.Cell(5, 6).L += 1; }},
        {"printer black", [] { PrinterBlackL += 1; }},
        {"source black", [] { SourceBlackL += 1; }},
        {"mapped source black", [] { MappedSourceBlackL += 1; }},
        {"lookup table node", [] { CurrentGamutTransform->Nodes[12345] ^= 1; }},
        {"paper viewing", [] { PaperViewing.FL *= 1.01; }},
        {"source viewing", [] { SourceViewing.D *= 0.99; }},
        {"Lab white", [] { SourceSpace.LabWhite[2] *= 1.01; }},
        {"source gamma", [] { SourceSpace.Gamma[1] = 1.8; }},
        {"source black cast", [] { SourceBlackJab[1] += 0.5; }},
    };
    // The inner scope puts the module records back when it ends. The settings block and the
    // generic option are restored by hand afterwards. A change left behind would alter every later
    // key and let a later case pass without its own change counting, so the base key is checked
    // once more after the loop.
    for (const Case& c : cases) {
        const TPluginSettings block = PluginSettings;
        {
            const test::ScopedModuleRecords records;
            c.change();
            EXPECT_NE(TakeLutBuildSnapshot(1, 4).Key, base) << c.what;
        }
        PluginSettings = block;
        UseDefaultProfileOption = 0;
    }
    EXPECT_EQ(TakeLutBuildSnapshot(1, 4).Key, base) << "every record is back";
}

TEST_F(SeparationTables, TheKeyStartsAsTheCacheNameAlwaysDid) {
    // From the start value: the profile path's characters, the GMA set and
    // the black-generation record, then the rest of the snapshot.
    WriteShortString(PluginSettings.ProfilePath, "/some/profile.icc");
    struct Case {
        int32_t mode, inks;
        uint32_t start;
    } cases[] = {{1, 4, 41}, {2, 4, 43}, {1, 6, 61}, {2, 6, 63}, {2, 8, 83}};
    // The start value is ten times the ink count, plus 1 for mode 1 or 3 for mode 2: six inks in
    // mode 2 give 63.
    for (const Case& c : cases) {
        const TLutBuildSnapshot snapshot = TakeLutBuildSnapshot(c.mode, c.inks);
        std::vector<std::pair<const void*, size_t>> parts;
        snapshot.ForEachKeyPart([&](const void* p, size_t n) { parts.emplace_back(p, n); });
        // The first three parts are hashed by hand below from the settings themselves; the
        // remaining ones are taken from the snapshot, so there must be some.
        ASSERT_GT(parts.size(), 3u);
        // Each hash is the start value of the next, so the order of the parts matters. The path
        // counts with its 17 characters only. The block's black-generation record serves for the
        // working one because SetUp made the two equal.
        uint32_t h = HashBytes("/some/profile.icc", 17, c.start);
        h = HashBytes(&PluginSettings.Gma, 1552, h);
        h = HashBytes(&PluginSettings.Gcr, 40, h);
        for (size_t p = 3; p < parts.size(); ++p) h = HashBytes(parts[p].first, parts[p].second, h);
        EXPECT_EQ(snapshot.Key, h) << "mode " << c.mode << ", " << c.inks << " inks";
    }
}

TEST_F(SeparationTables, DisableGmaOptionLastsOneBuild) {
    PluginSettings.Gma.Disabled = 0;
    // The option must leave no trace: not in the block after this build, and not in the current
    // set once a build has run without it.
    DisableGmaOption = 1;
    Build(1, 4);
    EXPECT_EQ(PluginSettings.Gma.Disabled, 0) << "the block keeps its own switch";
    DisableGmaOption = 0;
    Build(1, 4);
    EXPECT_EQ(CurrentGMA.Disabled, 0);
    EXPECT_EQ(PluginSettings.Gma.Disabled, 0);
}

TEST_F(SeparationTables, OneThreadAndManyBuildTheSameBytes) {
    WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
    PluginSettings.Gcr = GcrPresets[1];  // real black generation in every cell
    // With the cache on, the build with seven threads could read the file left by the single
    // thread and would match it without computing a cell.
    DisableLutCacheOption = 1;
    for (int32_t mode : {1, 2}) {
        LutBuildThreads = 1;
        EXPECT_TRUE(Build(mode, 6).empty()) << "the profile is found";
        const std::vector<uint8_t> one = AllTables(6);
        LutBuildThreads = 7;
        Build(mode, 6);
        EXPECT_TRUE(AllTables(6) == one) << "input mode " << mode;
        // And the tables are the profile's: paper white carries no ink, black
        // carries black ink.
        const TInks white = mode == 1 ? Cell(64, 64, 64) : Cell(64, 32, 32);
        // The last two zeros are Cell's default for the red and blue tables, which a six-ink build
        // does not have.
        EXPECT_EQ(white, (TInks{255, 255, 255, 255, 255, 255, 0, 0})) << "mode " << mode;
        // Lab black is lightness 0 with a and b neutral at index 32.
        const TInks black = mode == 1 ? Cell(0, 0, 0) : Cell(0, 32, 32);
        EXPECT_LT(black[InkK], 255) << "mode " << mode;
    }
}

TEST_F(SeparationTables, EveryCellIsFilledOnceAndPlanesComeInOrder) {
    // Five workers count at the same time, so the counters are atomic. The list of planes is a
    // plain vector and relies on the plane callback not running on two threads at once.
    std::vector<std::atomic<int>> hits(kLutCells);
    std::vector<int32_t> planes;
    ForEachLutCell([&](int32_t i, int32_t j, int32_t k) { ++hits[LutCell(i, j, k)]; }, 5,
                   [&](int32_t i) { planes.push_back(i); });
    for (int32_t e = 0; e < kLutCells; ++e) ASSERT_EQ(hits[e].load(), 1) << e;
    ASSERT_EQ(planes.size(), 65u);
    for (int32_t i = 0; i < 65; ++i) EXPECT_EQ(planes[i], i);

    // A failure on one worker stops the build and reaches the caller.
    std::atomic<int> filled{0};
    // An exception that left a thread's own function would end the program, so the failure has to
    // be carried from the worker to the calling thread. The empty last argument shows that the
    // plane callback may be left out.
    EXPECT_THROW(ForEachLutCell(
                     [&](int32_t i, int32_t, int32_t) {
                         if (i == 3) throw std::runtime_error("cell failed");
                         ++filled;
                     },
                     4, {}),
                 std::runtime_error);
    EXPECT_LT(filled.load(), kLutCells);
}

TEST_F(SeparationTables, SpotColoursRefillTheNearestCells) {
    // No table has been built yet, so there is nothing to refill and the call must return quietly.
    Insert_SpotColor(10, 10, 10, 3, 50, 0, 0);  // no job: nothing, no failure
    for (const auto& t : InkTables) EXPECT_FALSE(t);

    // Insert_SpotColor is given no ink count, so the job's channel count is set to match the four
    // tables.
    JobSettings.ChannelCount = 4;
    Build(1, 4);
    auto mark = [] {
        for (int t = 0; t < 4; ++t) std::memset(InkTables[t].get(), 7, kLutCells);
    };
    // Looks for cells that lost the mark 7 in the black or cyan table. The inks written here are
    // 255, so a refilled cell cannot be mistaken for an untouched one.
    auto changed = [] {
        std::vector<int32_t> cells;
        for (int32_t e = 0; e < kLutCells; ++e)
            if (InkTables[0][e] != 7 || InkTables[1][e] != 7) cells.push_back(e);
        return cells;
    };
    // Cells of the marked tables become the inks of the Lab colour; with no
    // profile those are the curve values of no ink.
    PluginSettings.Gma.Disabled = 0;
    // The nearest index is (v + 2) / 4: 1 goes to 0, 2 and 3 go to 1, 252 goes to 63 and 255 to
    // 64. Radius 1 around white still reaches one cell, because 254 and 255 both land on 64 and
    // 256 is out of range. A negative radius covers nothing.
    struct Case {
        int32_t r, g, b, radius;
        std::vector<int32_t> cells;
    } cases[] = {
        {255, 255, 255, 1, {LutCell(64, 64, 64)}},
        {252, 0, 0, 0, {LutCell(63, 0, 0)}},
        {1, 2, 3, 0, {LutCell(0, 1, 1)}},
        {0, 0, 0, -1, {}},
        {300, 0, 0, 10, {}},  // the whole cube lies outside 0..255
    };
    for (const Case& c : cases) {
        mark();
        Insert_SpotColor(c.r, c.g, c.b, c.radius, 50, 0, 0);
        EXPECT_EQ(changed(), c.cells) << c.r << "," << c.g << "," << c.b << " r " << c.radius;
        EXPECT_EQ(PluginSettings.Gma.Disabled, 0) << "the block's flag is restored";
    }
    mark();
    // 2000000000 + 255 still fits in 32 bits. The cube has to be cut to 0..255 before it is
    // walked, or the loop would hardly end.
    Insert_SpotColor(0, 0, 0, 2000000000, 50, 0, 0);  // huge radius: every cell, at once
    EXPECT_EQ(changed().size(), static_cast<size_t>(kLutCells));
    // The inks are those of the given Lab colour, not of the cell's own place in the cube.
    EXPECT_EQ(Cell(5, 6, 7, ProfileCellInks(50, 0, 0, true)), ProfileCellInks(50, 0, 0, true));
}

TEST_F(SeparationTables, LabCellsHoldLightnessThenAThenB) {
    WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
    PluginSettings.Gcr = GcrPresets[1];
    DisableLutCacheOption = 1;
    EXPECT_TRUE(Build(2, 6).empty());
    // The same colours one at a time through the loaded profile and its table.
    LoadProfile(PluginSettings.ProfilePath, 1, 0.0);
    ASSERT_TRUE(CurrentGamutTransform);
    struct Case {
        int32_t i, j, k;
    } cases[] = {{40, 50, 20}, {32, 10, 44}, {20, 60, 32}, {50, 32, 5}};
    for (const Case& c : cases) {
        // Cell 40, 50, 20 is L = 4000 / 64 = 62, a = 50 * 4 - 128 = 72 and b = 20 * 4 - 128 = -48.
        const int32_t L = c.i * 100 / 64, a = c.j * 4 - 128, b = c.k * 4 - 128;
        const TInks want = ProfileCellInks(L, a, b, true);
        // If swapping a and b gave the same inks, tables with the two axes exchanged would pass
        // unnoticed.
        ASSERT_NE(want, ProfileCellInks(L, b, a, true)) << "a colour where a and b matter";
        EXPECT_EQ(Cell(c.i, c.j, c.k, want), want) << c.i << "," << c.j << "," << c.k;
    }
}

TEST_F(SeparationTables, SpotColoursAreConvertedWithoutGamutMapping) {
    WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
    PluginSettings.Gcr = GcrPresets[1];
    DisableLutCacheOption = 1;
    JobSettings.ChannelCount = 6;
    Build(1, 6);
    PluginSettings.Gma.Disabled = 0;
    // A saturated red far outside the printer's gamut, which mapping moves.
    LoadProfile(PluginSettings.ProfilePath, 1, 0.0);
    // A copy, so that switching the mapping off for the second conversion leaves the block's own
    // set alone.
    TGMASettings set = PluginSettings.Gma;
    SetCurrentGMA(set);
    const TInks mapped = ProfileCellInks(50, 110, 90, true);
    set.Disabled = 1;
    SetCurrentGMA(set);
    const TInks unmapped = ProfileCellInks(50, 110, 90, true);
    ASSERT_NE(mapped, unmapped) << "a colour the mapping changes";

    // Components of 128 with radius 0 refill the single cell 32, 32, 32.
    Insert_SpotColor(128, 128, 128, 0, 50, 110, 90);
    EXPECT_EQ(Cell(32, 32, 32, unmapped), unmapped);
    EXPECT_EQ(PluginSettings.Gma.Disabled, 0);
    // The set made current above had mapping off, so a 0 here means that the call ends by making
    // the block's set current, not by putting back the one it found.
    EXPECT_EQ(CurrentGMA.Disabled, 0) << "the block's set is current again";
}

TEST_F(SeparationTables, TheThreadCountComesFromTheEnvironment) {
    const char* old = std::getenv(kLutBuildThreadsVariable);
    // Copied at once, because changing the environment may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    // The whole text must be a plain number: a leading blank, trailing letters, a minus sign or a
    // value too large for 32 bits all give 0, the same as an unset variable.
    struct Case {
        const char* text;
        int32_t threads;
    } cases[] = {{"3", 3}, {"0", 0}, {"64", 64}, {"", 0},   {"-2", 0},
                 {"two", 0}, {"4x", 0}, {" 4", 0}, {"99999999999", 0}};
    for (const Case& c : cases) {
        ::setenv(kLutBuildThreadsVariable, c.text, 1);
        EXPECT_EQ(LutBuildThreadsFromEnvironment(), c.threads) << "\"" << c.text << "\"";
    }
    ::unsetenv(kLutBuildThreadsVariable);
    EXPECT_EQ(LutBuildThreadsFromEnvironment(), 0);
    if (old) ::setenv(kLutBuildThreadsVariable, saved.c_str(), 1);
}

}  // namespace
}  // namespace zk350

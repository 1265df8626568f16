// Diffusing several planes in one pass gives exactly what DiffuseRow gives on
// each plane in turn, noise and error rows included, row after row.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Drivers/Print/uprintUtils.h"

namespace zk350 {
namespace {

// rows[i] and errors[i] belong to the same plane; the errors carry over from one row to the next.
struct Planes {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<std::vector<int32_t>> errors;
};

// The same count, width and seed give the same bytes, so two calls yield equal sets to diffuse in
// the two ways. Each row has 8 entries beyond width, and comparing whole vectors also catches
// writes that differ there.
Planes Make(int count, int width, uint32_t seed) {
    Planes p;
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        p.rows.emplace_back(width + 8);
        for (auto& b : p.rows.back()) b = static_cast<uint8_t>(rng());
        p.errors.emplace_back(width + 8, 0);
    }
    return p;
}

TEST(DiffuseChannels, MatchesDiffuseRowOnEachPlaneInTurn) {
    for (int count : {1, 2, 5, 6, 8}) {
        // 37 and 1001 are odd, so a path that takes an even number of dots at once has some left
        // over at the end.
        for (int width : {1, 2, 37, 1001, 43200}) {
            for (int levels : {0, 1, 2, 3, 9}) {
                Planes one = Make(count, width, 17), all = Make(count, width, 17);
                BuildLevelTables(0, levels, levels);
                Halftone().ActiveLevels = TActiveLevels::B;
                BuildNoiseTable(20);
                // The rows are diffused in place and not refilled: each pass starts from the
                // output and errors of the one before, so a difference carries on into later rows.
                for (int row = 0; row < 4; ++row) {
                    const int32_t direction = row % 2 ? 1 : -1;
                    // Both ways start from the same seed, so they must draw the same noise.
                    SeedHalftoneRandom(100 + row);
                    for (int i = 0; i < count; ++i)
                        DiffuseRow(one.rows[i].data(), one.rows[i].data(), one.errors[i].data(),
                                   direction, 0, 0, width);
                    SeedHalftoneRandom(100 + row);
                    std::vector<uint8_t*> planes;
                    std::vector<int32_t*> errors;
                    for (int i = 0; i < count; ++i) {
                        planes.push_back(all.rows[i].data());
                        errors.push_back(all.errors[i].data());
                    }
                    DiffuseChannels(planes.data(), errors.data(), count, direction, width);
                    // The generator has moved on by the same draws.
                    const uint32_t after = Halftone().Random.Next();
                    SeedHalftoneRandom(100 + row);
                    // One draw per plane and row, whatever the width. With 5 planes the generator
                    // has given 5 numbers, and the sixth must match the one read above.
                    for (int i = 0; i < count; ++i) Halftone().Random.Below(256);
                    EXPECT_EQ(after, Halftone().Random.Next());
                    for (int i = 0; i < count; ++i) {
                        ASSERT_EQ(all.rows[i], one.rows[i])
                            << count << " planes, width " << width << ", row " << row;
                        ASSERT_EQ(all.errors[i], one.errors[i]);
                    }
                }
            }
        }
    }
}

TEST(DiffuseChannels, PlanesOfBothTablesInOnePass) {
    // Ink sets with light inks: table A for single inks, B with two or three
    // times the levels for the split channels.
    const bool tableB[] = {false, false, false, false, true, true};
    // a is the level count of table A and b that of table B.
    for (auto [a, b] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{3, 6}, std::pair{3, 9}}) {
        BuildLevelTables(0, a, b);
        BuildNoiseTable(7);
        Planes one = Make(6, 301, 8), all = Make(6, 301, 8);
        for (int row = 0; row < 4; ++row) {
            const int32_t direction = row % 2 ? -1 : 1;
            SeedHalftoneRandom(50 + row);
            for (int i = 0; i < 6; ++i) {
                // DiffuseRow works with the active table, so the reference has to switch before
                // each plane; DiffuseChannels gets the choice through tableB instead.
                Halftone().ActiveLevels = tableB[i] ? TActiveLevels::B : TActiveLevels::A;
                DiffuseRow(one.rows[i].data(), one.rows[i].data(), one.errors[i].data(),
                           direction, 0, 0, 301);
            }
            SeedHalftoneRandom(50 + row);
            Halftone().ActiveLevels = TActiveLevels::B;
            uint8_t* planes[6];
            int32_t* errors[6];
            for (int i = 0; i < 6; ++i) {
                planes[i] = all.rows[i].data();
                errors[i] = all.errors[i].data();
            }
            DiffuseChannels(planes, errors, 6, direction, 301, tableB);
            // The flags choose tables for the call only: although four of the planes use A, the
            // caller's setting is still B afterwards.
            EXPECT_EQ(Halftone().ActiveLevels, TActiveLevels::B);
            for (int i = 0; i < 6; ++i) {
                ASSERT_EQ(all.rows[i], one.rows[i]) << a << "/" << b << " levels, row " << row;
                ASSERT_EQ(all.errors[i], one.errors[i]);
            }
        }
    }
}

TEST(DiffuseChannels, ATableOfManyStepsGivesTheSameDotsToo) {
    // Far more steps than the vector path takes: the plain path runs.
    BuildLevelTables(0, 1, 1);
    // A reference to the live table, so it is changed in place; this has to follow
    // BuildLevelTables, which fills the same table.
    auto& table = Halftone().LevelTableA;
    // Makes 64 steps of four inputs each: 0 to 3 give value 0 and code 63, 252 to 255 give value
    // 252 and code 0.
    for (int i = 0; i < 256; ++i) {
        table.LevelValue[i] = i & ~3;
        table.LevelCode[i] = (255 - i) / 4;
    }
    Halftone().ActiveLevels = TActiveLevels::A;
    BuildNoiseTable(3);
    Planes one = Make(6, 500, 4), all = Make(6, 500, 4);
    for (int row = 0; row < 3; ++row) {
        const int32_t direction = row % 2 ? -1 : 1;
        SeedHalftoneRandom(row);
        for (int i = 0; i < 6; ++i)
            DiffuseRow(one.rows[i].data(), one.rows[i].data(), one.errors[i].data(), direction, 0,
                       0, 500);
        SeedHalftoneRandom(row);
        uint8_t* planes[6];
        int32_t* errors[6];
        for (int i = 0; i < 6; ++i) {
            planes[i] = all.rows[i].data();
            errors[i] = all.errors[i].data();
        }
        DiffuseChannels(planes, errors, 6, direction, 500);
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(all.rows[i], one.rows[i]) << "row " << row;
            ASSERT_EQ(all.errors[i], one.errors[i]) << "row " << row;
        }
    }
}

TEST(DiffuseChannels, PlanesWithoutAnErrorRowAreLeftAndDrawNothing) {
    Planes p = Make(2, 16, 3);
    const auto before = p.rows[1];
    BuildNoiseTable(0);
    SeedHalftoneRandom(9);
    uint8_t* planes[] = {p.rows[0].data(), p.rows[1].data()};
    int32_t* errors[] = {p.errors[0].data(), nullptr};
    DiffuseChannels(planes, errors, 2, 1, 16);
    EXPECT_EQ(p.rows[1], before);
    const uint32_t next = Halftone().Random.Next();
    SeedHalftoneRandom(9);
    // One draw for plane 0 and none for plane 1. The draw is made even though the noise table was
    // built with 0.
    Halftone().Random.Below(256);
    EXPECT_EQ(next, Halftone().Random.Next());
}

}  // namespace
}  // namespace zk350

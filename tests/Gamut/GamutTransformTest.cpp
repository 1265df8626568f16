/*
 * A table file is built in memory from a node function, written to the fixture's temporary folder,
 * loaded, and then asked for six ink amounts at normalised coordinates from -1 to 1. The node
 * functions make the right answer easy to work out without the lookup: a linear one for
 * interpolation, one holding its own indices for the edges, a stepped one for rounding. The other
 * cases cover a block that was not loaded, files the loader must refuse, release, and the tool
 * that writes the model table.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cmath>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include "Drivers/Gamut/GAMUT_TRANSFORM.h"
#include "support/TestEnvironment.h"
#include "tools/make_lut/LutInkModel.h"

namespace zk350 {
namespace {

// Nodes that are linear in the grid indices, so trilinear interpolation
// between them gives the linear function itself.
TLutInks LinearNodes(int ia, int ib, int iJ) {
    // The casts lose nothing: with indices up to 64 the rising terms reach at most 192, and 255 -
    // 3 * 64 = 63 stays above zero. A steeper slope could wrap round in uint8_t, and the nodes
    // would no longer be linear.
    return {static_cast<uint8_t>(2 * iJ),       static_cast<uint8_t>(3 * ia),
            static_cast<uint8_t>(3 * ib),       static_cast<uint8_t>(ia + ib + iJ),
            static_cast<uint8_t>(255 - 3 * iJ), static_cast<uint8_t>(ia + 2 * iJ)};
}

// Same formulas as LinearNodes, but for fractional grid positions and without the casts. The two
// must be changed together, or the interpolation case compares unrelated functions.
std::array<double, 6> LinearAt(double ga, double gb, double gJ) {
    return {2 * gJ, 3 * ga, 3 * gb, ga + gb + gJ, 255 - 3 * gJ, ga + 2 * gJ};
}

// Maps grid index 0..64 to -1..1, with index 32 at 0. Dividing by 32 is exact in binary, so the
// coordinate of a node carries no rounding error of its own.
double Coordinate(int index) { return (index - 32) / 32.0; }

class GamutTransformTest : public ::testing::Test {
protected:
    std::string folder = test::MakeTempFolder("lut");

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        lutgen::WriteFileBytes(folder + name, bytes);
        return folder + name;
    }
};

TEST_F(GamutTransformTest, ModelTableAnswersExactlyAtGridPoints) {
    const std::vector<uint8_t> image = lutgen::LutFileImage(lutgen::ModelInks);
    const auto t = LoadGamutTransform(Write("model.LUT", image));
    ASSERT_TRUE(t->Valid);
    EXPECT_TRUE(std::equal(t->Header.begin(), t->Header.end(), image.begin()));
    int checked = 0;
    // Steps of 6 alone would pass over the outermost node, so the step after 60 is 4: 0, 6, ...,
    // 60, 64 makes 12 indices on this axis.
    for (int ia = 0; ia <= 64; ia += (ia == 60 ? 4 : 6))
        for (int ib = 0; ib <= 64; ib += (ib == 60 ? 4 : 6))
            for (int iJ = 0; iJ <= 64; ++iJ) {
                TLutInks inks{};
                GamutTransformLookup(*t, inks, Coordinate(ia), Coordinate(ib), Coordinate(iJ));
                ASSERT_EQ(inks, lutgen::ModelInks(ia, ib, iJ)) << ia << " " << ib << " " << iJ;
                ++checked;
            }
    EXPECT_EQ(checked, 12 * 12 * 65);
}

TEST_F(GamutTransformTest, InterpolatesTrilinearlyBetweenGridPoints) {
    const auto t = LoadGamutTransform(Write("linear.LUT", lutgen::LutFileImage(LinearNodes)));
    const double coords[][3] = {{0.013, -0.37, 0.51}, {-0.999, 0.999, -0.2},
                                {0.7, 0.123456, -0.77}, {0.0101, 0.0202, 0.0303},
                                {-1, 1, 0.33}, {0.6, -0.6, 0.97}};
    for (const auto& c : coords) {
        TLutInks inks{};
        GamutTransformLookup(*t, inks, c[0], c[1], c[2]);
        const auto want = LinearAt(32 * c[0] + 32, 32 * c[1] + 32, 32 * c[2] + 32);
        for (int k = 0; k < kLutInkCount; ++k)
            EXPECT_EQ(inks[k], std::nearbyint(want[k])) << c[0] << " " << c[1] << " " << c[2] << " ink " << k;
    }
}

TEST_F(GamutTransformTest, EdgesOfTheGrid) {
    // Each node holds its own indices, so a result shows which nodes were read.
    auto indexNodes = [](int ia, int ib, int iJ) {
        return TLutInks{static_cast<uint8_t>(ia), static_cast<uint8_t>(ib), static_cast<uint8_t>(iJ),
                        static_cast<uint8_t>(200), 0, 255};
    };
    const auto t = LoadGamutTransform(Write("index.LUT", lutgen::LutFileImage(indexNodes)));
    // A coordinate n reads at grid position 32 * n + 32, so 0.25 gives node 40 and -0.25 gives
    // node 24. The last three inks are the same in all nodes and must come through unchanged
    // whatever the weights.
    struct Case {
        const char* what;
        double na, nb, nJ;
        TLutInks expected;
    } cases[] = {
        {"centre reads node (32, 32, 32) alone", 0, 0, 0, {32, 32, 32, 200, 0, 255}},
        {"nJ = 1 reads the top plane", 0.25, -0.25, 1, {40, 24, 64, 200, 0, 255}},
        {"nJ = -1 reads the bottom plane", -1, 1, -1, {0, 64, 0, 200, 0, 255}},
        {"beyond the grid is held at its faces", -7, 3e9, -1.5, {0, 64, 0, 200, 0, 255}},
        {"infinities are held at the faces", -INFINITY, INFINITY, INFINITY, {0, 64, 64, 200, 0, 255}},
        {"a coordinate that is not a number counts as 0", NAN, NAN, NAN, {32, 32, 32, 200, 0, 255}},
    };
    for (const Case& c : cases) {
        TLutInks inks{};
        GamutTransformLookup(*t, inks, c.na, c.nb, c.nJ);
        EXPECT_EQ(inks, c.expected) << c.what;
    }
}

TEST_F(GamutTransformTest, RoundsHalvesToEven) {
    // Along J the nodes alternate 253, 254, 255, so half way between two
    // planes the weighted sum is x.5.
    auto nodes = [](int, int, int iJ) {
        // Gives 253 at plane 33, 254 at 34 and 255 at 35. The tie at 254.5 tells the rounding
        // rules apart: half to even gives 254, half up would give 255. The tie at 253.5 gives 254
        // under both, but rules out dropping the fraction.
        const uint8_t v = static_cast<uint8_t>(253 + iJ % 3);
        return TLutInks{v, v, v, v, v, v};
    };
    const auto t = LoadGamutTransform(Write("halves.LUT", lutgen::LutFileImage(nodes)));
    struct Case {
        int planeBelow;
        uint8_t expected;
    } cases[] = {{33, 254} /* 253.5 */, {34, 254} /* 254.5 */, {32, 254} /* (255 + 253) / 2 */};
    for (const Case& c : cases) {
        TLutInks inks{};
        GamutTransformLookup(*t, inks, 0, 0, Coordinate(c.planeBelow) + 0.5 / 32);
        EXPECT_EQ(inks[0], c.expected) << c.planeBelow;
    }
}

TEST_F(GamutTransformTest, InvalidBlockGivesNoInk) {
    const auto t = NewGamutTransform();
    EXPECT_FALSE(t->Valid);
    // Starts non-zero, so a lookup that merely leaves the caller's inks alone fails here.
    TLutInks inks{1, 2, 3, 4, 5, 6};
    GamutTransformLookup(*t, inks, 0.1, 0.2, 0.3);
    EXPECT_EQ(inks, TLutInks{});
}

TEST_F(GamutTransformTest, RefusesFilesThatAreNotTables) {
    std::vector<uint8_t> good = lutgen::LutFileImage(lutgen::ModelInks);
    std::vector<uint8_t> shortFile(good.begin(), good.end() - 1);
    std::vector<uint8_t> longFile = good;
    longFile.push_back(0);
    const std::vector<uint8_t> tag566 = lutgen::LutFileImage(lutgen::ModelInks, 566);
    std::vector<uint8_t> tagBigEndian = good;
    // Reversing the first four bytes changes the tag alone; size and nodes stay right, so only the
    // tag check can refuse this file.
    std::reverse(tagBigEndian.begin(), tagBigEndian.begin() + 4);

    const std::string fifo = folder + "pipe.LUT";
    // Opening a FIFO for reading normally blocks until a writer comes, so the loader has to learn
    // the file's kind without waiting on it, or this case hangs.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = folder + "zero.LUT";
    // The kind must be that of the link's target, and be checked before reading to the end:
    // /dev/zero has no end.
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    const std::string dir = test::MakeTempFolder("lut/dir.LUT");

    struct Case {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing", folder + "missing.LUT", "cannot be opened"},
        {"empty", Write("empty.LUT", {}), "has 0 bytes"},
        {"one byte short", Write("short.LUT", shortFile), "has 2197103 bytes"},
        {"one byte long", Write("long.LUT", longFile), "has 2197105 bytes"},
        {"foreign format tag", Write("566.LUT", tag566), "format tag 566"},
        {"tag in the wrong byte order", Write("be.LUT", tagBigEndian), "format tag"},
        {"a FIFO", fifo, "is not a regular file"},
        {"a device", device, "is not a regular file"},
        {"a folder", dir.substr(0, dir.size() - 1), "is not a regular file"},
    };
    for (const Case& c : cases) {
        // Only ELookupTableError counts as a refusal; another exception type leaves the loop and
        // fails the test.
        try {
            LoadGamutTransform(c.path);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const ELookupTableError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << c.what;
        }
    }
    EXPECT_TRUE(LoadGamutTransform(Write("good.LUT", good))->Valid);
}

TEST_F(GamutTransformTest, FreeClearsTheReference) {
    auto t = LoadGamutTransform(Write("model.LUT", lutgen::LutFileImage(lutgen::ModelInks)));
    // The pointer is passed by reference and set to null, so the second call receives null and
    // must accept it.
    FreeGamutTransform(t);
    EXPECT_EQ(t, nullptr);
    FreeGamutTransform(t);
    EXPECT_EQ(t, nullptr);
}

TEST_F(GamutTransformTest, ToolWritesTheModelTable) {
    const std::string tool = std::string(ZK350_BINARY_DIR) + "/make_lut";
    if (::access(tool.c_str(), X_OK) != 0) GTEST_SKIP() << "make_lut not built";
    const std::string out = folder + "tool.LUT";
    QProcess p;
    p.start(QString::fromStdString(tool), QStringList{QString::fromStdString(out)});
    // False after 60 seconds, and also when the tool could not be started; the exit code is worth
    // reading only once this holds.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, lutgen::LutFileImage(lutgen::ModelInks));
    EXPECT_TRUE(LoadGamutTransform(out)->Valid);
}

}  // namespace
}  // namespace zk350

/*
 * Checks how a gamut boundary travels from grid to byte stream, to Base64 lines, to the GBD
 * section of a profile, and back. The tests build a grid, write it through a TGamutDescriptor and
 * compare bytes at computed offsets, or read it into a second grid and compare cells. Refused
 * input is checked for its error and for the state left behind, a sphere of radius 5 in the grid.
 * The descriptor only points at its grid, so the grid has to be set up first and outlive it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "Drivers/Gamut/USEGMENT.h"
#include "GamutTestGrids.h"
#include "Platform/IniFile.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Little-endian read, independent of the host's byte order. Each byte is widened to uint32_t
// before shifting, since a byte of 0x80 or more shifted by 24 would not fit an int. There is no
// bounds check, so at + 3 must lie inside the stream.
uint32_t U32At(const std::vector<uint8_t>& s, size_t at) {
    return uint32_t{s[at]} | uint32_t{s[at + 1]} << 8 | uint32_t{s[at + 2]} << 16 |
           uint32_t{s[at + 3]} << 24;
}
float F32At(const std::vector<uint8_t>& s, size_t at) { return std::bit_cast<float>(U32At(s, at)); }
// Overwrites the four bytes with the float's bit pattern, lowest byte first, the inverse of F32At.
// This puts NaN or infinity into an otherwise valid stream without changing its length.
void SetF32(std::vector<uint8_t>& s, size_t at, float v) {
    const uint32_t u = std::bit_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) s[at + k] = uint8_t(u >> (8 * k));
}

// A boundary of no particular symmetry: an ellipsoid with a few cells moved
// within their segments.
void MakeOddBoundary(TGamutGrid& g) {
    test::MakeEllipsoid(g, 62, 47, 41);
    // Moves columns 0, 3, ... 18 of each row. The shifts are at most 0.1 radian in hue and 0.05 in
    // elevation, and the new radius runs from 30 at (0, 0) to 59 at (20, 18), so swapped rows or
    // columns show up in the comparisons.
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; j += 3) {
            TGamutCell& c = g.Cell(i, j);
            const double h = SectorCentreHue(i) + 0.1 * std::sin(i + j);
            const double e = BandCentreElevation(j) + 0.05 * std::cos(i * j);
            const TGamutPoint p = SphericalToLab(h, e, 30 + i + 0.5 * j);
            // Only the point is replaced here, not the cell's own Hue, Elevation and Radius.
            // Expected values are therefore worked out from L, A, B or taken from the stream.
            c.L = float(p.L), c.A = float(p.A), c.B = float(p.B);
        }
}

// Count must be 0, which tells a reset grid from one filled by reading, where the tests expect 1.
// The stored Radius is compared exactly, while the radius recomputed from the float point gets a
// tolerance.
bool IsRadiusFiveSphere(const TGamutGrid& g) {
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) {
            const TGamutCell& c = g.Cell(i, j);
            if (c.Count != 0 || c.Radius != 5.0f) return false;
            const TSpherical s = LabToSpherical(c.L, c.A, c.B);
            if (std::fabs(s.Radius - 5) > 1e-5) return false;
        }
    return true;
}

std::string WriteProfile(const std::string& name, const std::string& text) {
    const std::string path = test::MakeTempFolder(name) + "profile.ini";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone opens the path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(GamutStream, LayoutByteForByte) {
    TGamutGrid g;
    MakeOddBoundary(g);
    TGamutDescriptor d;
    d.NVal = 7;  // set again on writing
    d.BlackL = 12.25f;
    d.Reserved = 99;  // written as 0
    d.Grid = &g;
    std::vector<uint8_t> s{0xAB};  // appended after what is there
    WriteGamutStream(d, s);
    // 20 header bytes plus 441 cells of three 4-byte floats make 20 + 5292 = 5312; the extra 1 is
    // the byte already in the vector.
    ASSERT_EQ(s.size(), 1 + 5312u);
    s.erase(s.begin());
    EXPECT_EQ(d.NVal, 20);
    EXPECT_EQ(d.HeaderSize, 20);
    const uint8_t header[20] = {20, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0x44, 0x41, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s.data(), header, 20), 0);  // 12.25f is 0x41440000
    for (int i : {0, 11, 20})
        for (int j : {0, 9, 20}) {
            // Cells are stored row by row, i being the row. Cell (11, 9) is number 240 and starts
            // at 20 + 2880 = 2900; the last, (20, 20), starts at 5300 and ends the stream at 5312.
            const size_t at = 20 + (size_t(i) * 21 + j) * 12;
            const TGamutCell& c = g.Cell(i, j);
            const TSpherical sp = LabToSpherical(c.L, c.A, c.B);
            EXPECT_EQ(F32At(s, at), float(sp.Hue)) << i << "," << j;
            EXPECT_EQ(F32At(s, at + 4), float(sp.Elevation));
            EXPECT_EQ(F32At(s, at + 8), float(sp.Radius));
            EXPECT_GT(F32At(s, at), -3.1416f);  // hue in (-pi, pi]
            EXPECT_LE(F32At(s, at), 3.1416f);
        }
    TGamutDescriptor none;
    std::vector<uint8_t> t;
    EXPECT_THROW(WriteGamutStream(none, t), std::logic_error);
}

TEST(GamutStream, RadiusFiveSphereReadsBackIntoItsSegments) {
    TGamutGrid a, b;
    AllocGamutCells(a);
    AllocGamutCells(b);
    ResetGamutGrid(a, 5.0f);
    TGamutDescriptor da{20, 20, 33.0f, 0, &a};
    std::vector<uint8_t> s;
    WriteGamutStream(da, s);
    TGamutDescriptor db;
    db.Grid = &b;
    ReadGamutStream(db, s);
    EXPECT_EQ(db.BlackL, 33.0f);
    EXPECT_EQ(db.Grid, &b);
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) {
            const TGamutCell& x = a.Cell(i, j);
            const TGamutCell& y = b.Cell(i, j);
            // One stored point per cell: none was sorted into a neighbouring segment, which would
            // leave one count at 0 and another at 2.
            EXPECT_EQ(y.Count, 1);
            EXPECT_NEAR(y.L, x.L, 1e-5);
            EXPECT_NEAR(y.A, x.A, 1e-5);
            EXPECT_NEAR(y.B, x.B, 1e-5);
            // The remainder makes hues a whole turn apart equal, so -pi and pi do not count as a
            // difference.
            EXPECT_NEAR(std::remainder(double(y.Hue) - x.Hue, kGbdTwoPi), 0, 1e-6);
        }
}

TEST(GamutStream, Base64LinesAndTheProfileSectionRoundTrip) {
    TGamutGrid a;
    MakeOddBoundary(a);
    TGamutDescriptor da{20, 20, 7.5f, 0, &a};
    std::vector<uint8_t> s;
    WriteGamutStream(da, s);

    const std::vector<std::string> lines = GamutStreamToLines(s);
    // A line of 60 characters carries 45 bytes, so 118 full lines hold 5310 and the last two bytes
    // become one padded group of 4 characters.
    ASSERT_EQ(lines.size(), 119u);
    for (size_t k = 0; k + 1 < lines.size(); ++k) EXPECT_EQ(lines[k].size(), 60u);
    EXPECT_EQ(lines.back().size(), 4u);
    // Bytes 20 0 0 encode as FAAA and the next three, 0 20 0, as ABQA.
    EXPECT_EQ(lines[0].substr(0, 8), "FAAAABQA");  // 20, 20 as int32
    EXPECT_EQ(GamutStreamFromLines(lines), s);

    const std::string path = test::MakeTempFolder("gbd") + "Profile.ini";
    std::ofstream(path, std::ios::binary) << "[Other]\r\nKey=1\r\n";
    SaveGamutToIni(path, da);
    {
        const TBigIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("GBD", "COUNT", 0), 119);
        // Keys count from 0, so the last of 119 lines has the key 118.
        EXPECT_EQ(ini.ReadString("GBD", "118", ""), lines.back());
        EXPECT_EQ(ini.ReadString("Other", "Key", ""), "1");
    }
    TGamutGrid b;
    AllocGamutCells(b);
    TGamutDescriptor db;
    db.Grid = &b;
    LoadGamutFromIni(path, db);
    EXPECT_EQ(db.BlackL, 7.5f);
    // The boundary read back is the one stored: every cell holds the stored
    // hue, elevation and radius exactly, its point is the stored point.
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) {
            const size_t at = 20 + (size_t(i) * 21 + j) * 12;
            const TGamutCell& x = a.Cell(i, j);
            const TGamutCell& y = b.Cell(i, j);
            ASSERT_EQ(y.Hue, F32At(s, at)) << i << "," << j;
            ASSERT_EQ(y.Elevation, F32At(s, at + 4)) << i << "," << j;
            ASSERT_EQ(y.Radius, F32At(s, at + 8)) << i << "," << j;
            ASSERT_EQ(y.Count, 1);
            // The points pass through float angles and a float radius, so they match only within a
            // tolerance, unlike the three stored values above.
            ASSERT_NEAR(y.L, x.L, 1e-3) << i << "," << j;
            ASSERT_NEAR(y.A, x.A, 1e-3) << i << "," << j;
            ASSERT_NEAR(y.B, x.B, 1e-3) << i << "," << j;
        }
}

TEST(GamutStream, MissingSectionLeavesRadiusFiveSphere) {
    // Neither text has a GBD section, and that is no error: the load returns normally with the
    // default boundary and black 50. The COUNT under Curves must not be taken for the boundary's.
    const char* texts[] = {
        "",                                   // no file text
        "[Curves]\r\nCOUNT=3\r\n0=AAAA\r\n",  // no GBD section
    };
    int n = 0;
    for (const char* text : texts) {
        TGamutGrid g;
        MakeOddBoundary(g);
        TGamutDescriptor d{20, 20, 3.0f, 0, &g};
        LoadGamutFromIni(WriteProfile("empty" + std::to_string(n++), text), d);
        EXPECT_TRUE(IsRadiusFiveSphere(g)) << text;
        EXPECT_EQ(d.BlackL, 50.0f) << text;
    }
    // The printer's grid, as the profile loader uses it.
    TGamutDescriptor d;
    d.Grid = &PrinterGamut;
    LoadGamutFromIni(WriteProfile("printer", ""), d);
    EXPECT_TRUE(IsRadiusFiveSphere(PrinterGamut));
    // A descriptor without a grid is not loaded.
    TGamutDescriptor none;
    none.BlackL = 3;
    LoadGamutFromIni(WriteProfile("none", ""), none);
    EXPECT_EQ(none.BlackL, 3.0f);
}

// The lines of a stored boundary, as a GBD section.
std::string SectionText(const std::vector<std::string>& lines, long long count) {
    // The count is passed separately from the lines so that a case can make the two disagree.
    std::ostringstream out;
    out << "[GBD]\r\nCOUNT=" << count << "\r\n";
    for (size_t k = 0; k < lines.size(); ++k) out << k << "=" << lines[k] << "\r\n";
    return out.str();
}

TEST(GamutStream, DamagedSectionsAreRefused) {
    TGamutGrid a;
    MakeOddBoundary(a);
    TGamutDescriptor da{20, 20, 7.5f, 0, &a};
    std::vector<uint8_t> good;
    WriteGamutStream(da, good);
    const std::vector<std::string> lines = GamutStreamToLines(good);

    // Damages the bytes and encodes them again, so the Base64 and the line count stay valid and
    // only the stream's content can be refused. The fixed 119 holds because the changes keep the
    // length.
    auto withStream = [&](auto change) {
        std::vector<uint8_t> s = good;
        change(s);
        return SectionText(GamutStreamToLines(s), 119);
    };
    // Damages the text lines instead; COUNT follows the new number of lines, so it is not the
    // cause of the refusal.
    auto withLines = [&](auto change) {
        std::vector<std::string> l = lines;
        change(l);
        return SectionText(l, static_cast<long long>(l.size()));
    };
    struct Case {
        const char* what;
        std::string text;
        const char* inMessage;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The byte counts follow from 45 bytes a line: one line lost gives 5312 - 45 = 5267, one
    // repeated 5357, and the single group AAAA 3. In the float offsets, 20 + 12 * 200 + 8 is the
    // radius of cell (9, 11), 20 + 12 * 440 the hue of the last cell, and 8 the black in the
    // header.
    const Case cases[] = {
        {"huge count", "[GBD]\r\nCOUNT=2000000000\r\n0=AAAA\r\n", "COUNT 2000000000"},
        {"count just too large", SectionText(lines, kGbdMaxLineCount + 1), "COUNT"},
        {"not base64", withLines([](auto& l) { l[5][10] = '!'; }), "base64"},
        {"padding inside", withLines([](auto& l) { l[5].replace(56, 4, "AA=="); }), "base64"},
        {"a line lost", withLines([](auto& l) { l.erase(l.begin() + 40); }), "5267 bytes"},
        {"count short of the lines", SectionText(lines, 118), "bytes"},
        {"a line twice", withLines([](auto& l) { l.insert(l.begin() + 10, l[10]); }), "5357 bytes"},
        {"one stray byte", SectionText({"AAAA"}, 1), "3 bytes"},
        // A section that holds no boundary drops it as loudly as other damage.
        {"COUNT 0", "[GBD]\r\nCOUNT=0\r\n0=AAAA\r\n", "no lines"},
        {"no lines", "[GBD]\r\nCOUNT=3\r\n", "no lines"},
        {"no COUNT", "[GBD]\r\n0=AAAA\r\n", "no lines"},
        {"only empty lines", "[gbd]\r\ncount=2\r\n0=\r\n1=\r\n", "no lines"},
        {"negative count", "[GBD]\r\nCOUNT=-5\r\n0=AAAA\r\n", "COUNT -5"},
        {"other NVal", withStream([](auto& s) { s[0] = 21; }), "GAMUT NVAL WRONG SIZE"},
        {"NaN radius", withStream([&](auto& s) { SetF32(s, 20 + 12 * 200 + 8, nan); }),
         "NOT FINITE"},
        {"infinite hue", withStream([&](auto& s) { SetF32(s, 20 + 12 * 440, -inf); }),
         "NOT FINITE"},
        {"NaN black", withStream([&](auto& s) { SetF32(s, 8, nan); }), "NOT FINITE"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = WriteProfile("damaged" + std::to_string(n++), c.text);
        TGamutGrid g;
        // Starts from a different boundary and black 3, so the checks after the exception prove
        // that the load itself put the defaults in place.
        MakeOddBoundary(g);
        TGamutDescriptor d{20, 20, 3.0f, 0, &g};
        try {
            LoadGamutFromIni(path, d);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const GamutStreamError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.inMessage), std::string::npos) << c.what << ": " << m;
            // The message has to name the profile as well as the damage.
            EXPECT_NE(m.find(path), std::string::npos) << c.what << ": " << m;
        }
        EXPECT_TRUE(IsRadiusFiveSphere(g)) << c.what;
        EXPECT_EQ(d.BlackL, 50.0f) << c.what;
        EXPECT_EQ(d.NVal, 20) << c.what;
    }
    // Stray blanks inside a line are no damage.
    const std::string blanks = withLines([](auto& l) { l[3].insert(20, " \t "); });
    TGamutGrid g;
    AllocGamutCells(g);
    TGamutDescriptor d{20, 20, 3.0f, 0, &g};
    LoadGamutFromIni(WriteProfile("blanks", blanks), d);
    EXPECT_EQ(d.BlackL, 7.5f);
    EXPECT_EQ(g.Cell(4, 4).Count, 1);
}

// Reading a stream directly differs from loading a profile: on refusal the descriptor keeps its
// BlackL and Reserved, where the load sets black to 50. The grid still ends up as the sphere.
TEST(GamutStream, ShortOrWrongStreamsLeaveTheHeader) {
    TGamutGrid g;
    AllocGamutCells(g);
    TGamutDescriptor d{20, 20, 9.0f, 4, &g};
    // Only 12 bytes, with 1.0f where the black belongs; a header copied before the length check
    // would show as BlackL 1 instead of 9.
    const std::vector<uint8_t> shortStream = {20, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0x80, 0x3F};
    EXPECT_THROW(ReadGamutStream(d, shortStream), GamutStreamError);
    EXPECT_THROW(ReadGamutStream(d, std::vector<uint8_t>{}), GamutStreamError);
    // The full length gets this stream past the size check, so the refusal comes from NVal 19. The
    // nonzero byte at 8 would change BlackL if the header were taken over.
    std::vector<uint8_t> wrong(5312, 0);
    wrong[0] = 19;
    wrong[8] = 1;
    try {
        ReadGamutStream(d, wrong);
        ADD_FAILURE() << "accepted";
    } catch (const GamutStreamError& e) {
        EXPECT_STREQ(e.what(), "GAMUT NVAL WRONG SIZE");
    }
    EXPECT_EQ(d.BlackL, 9.0f);
    EXPECT_EQ(d.Reserved, 4);
    EXPECT_TRUE(IsRadiusFiveSphere(g));
}

}  // namespace
}  // namespace zk350

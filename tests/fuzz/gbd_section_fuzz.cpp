// The gamut boundary's stored forms: the 5312-byte stream and the GBD
// section of base64 lines. The first byte picks which one the input is.
// Holds: a refused stream or section leaves a sphere of radius 5 (and BlackL
// 50 for a section); an accepted one puts every boundary point into its own
// segment, takes BlackL from the header, and what is then written loads
// again to the same points.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Drivers/Gamut/USEGMENT.h"
#include "FuzzSupport.h"

using namespace zk350;
using zk350::fuzz::Input;

namespace {

struct Grids {
    TGamutGrid first, second;
    Grids() {
        AllocGamutCells(first);
        AllocGamutCells(second);
    }
};

float FloatAt(const std::vector<uint8_t>& s, size_t at) {
    float f;
    std::memcpy(&f, s.data() + at, 4);
    return f;
}

double Distance(const TGamutCell& c) {
    return std::sqrt(double(c.L - 50) * (c.L - 50) + double(c.A) * c.A + double(c.B) * c.B);
}

void ExpectSphere(const TGamutGrid& g, const char* what) {
    for (int i = 0; i < kGbdSegments; ++i)
        for (int j = 0; j < kGbdSegments; ++j) {
            const TGamutCell& c = g.Cell(i, j);
            FUZZ_CHECK(c.Count == 0 && std::fabs(Distance(c) - 5) < 1e-4,
                       std::string(what) + ": not a sphere of radius 5");
        }
}

void ExpectPointsInSegments(const TGamutGrid& g) {
    constexpr double slack = 1e-5;
    for (int i = 0; i < kGbdSegments; ++i)
        for (int j = 0; j < kGbdSegments; ++j) {
            const TGamutCell& c = g.Cell(i, j);
            const std::string where = "cell " + std::to_string(i) + "," + std::to_string(j);
            FUZZ_CHECK(std::isfinite(c.L) && std::isfinite(c.A) && std::isfinite(c.B),
                       where + " is not finite");
            const double r = Distance(c);
            FUZZ_CHECK(r >= 0.5 * (1 - slack), where + " lies inside the least radius");
            double hue = std::atan2(double(c.B), double(c.A));
            if (hue < 0) hue += kGbdTwoPi;
            const double lo = i * kGbdSectorWidth, hi = lo + kGbdSectorWidth;
            // A point at hue 0 may read as a whole turn.
            const bool inHue =
                (hue >= lo - slack && hue <= hi + slack) || (i == 0 && hue >= kGbdTwoPi - slack);
            const double elevation =
                std::atan2(double(c.L) - 50, std::hypot(double(c.A), double(c.B)));
            const double elo = j * kGbdBandWidth - kGbdPi / 2, ehi = elo + kGbdBandWidth;
            const bool onAxis = std::hypot(double(c.A), double(c.B)) <= r * slack;
            FUZZ_CHECK(inHue || onAxis, where + " lies outside its hue sector");
            FUZZ_CHECK(elevation >= elo - slack && elevation <= ehi + slack,
                       where + " lies outside its elevation band");
        }
}

void ExpectSamePoints(const TGamutGrid& a, const TGamutGrid& b) {
    for (int i = 0; i < kGbdSegments; ++i)
        for (int j = 0; j < kGbdSegments; ++j) {
            const TGamutCell &p = a.Cell(i, j), &q = b.Cell(i, j);
            const double tolerance = 1e-4 * std::max(1.0, Distance(p));
            FUZZ_CHECK(std::fabs(p.L - q.L) <= tolerance && std::fabs(p.A - q.A) <= tolerance &&
                           std::fabs(p.B - q.B) <= tolerance,
                       "cell " + std::to_string(i) + "," + std::to_string(j) +
                           " moved when written and loaded again");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    static Grids grids;
    static const std::string folder = fuzz::FreshFolder("gbd");
    Input in(data, size);
    const bool section = in.Bool();
    TGamutDescriptor d;
    d.Grid = &grids.first;
    d.BlackL = -1.25f;

    if (!section) {
        // A stream: the input's bytes, made up to full length by repeating them
        // unless the input asks for a short one.
        const bool keepLength = in.Bool();
        std::vector<uint8_t> stream = in.Rest();
        if (!keepLength && !stream.empty())
            for (size_t k = 0; stream.size() < kGamutStreamBytes; ++k) stream.push_back(stream[k]);
        try {
            ReadGamutStream(d, stream);
        } catch (const GamutStreamError&) {
            ExpectSphere(grids.first, "refused stream");
            FUZZ_CHECK(d.BlackL == -1.25f, "a refused stream changed the header");
            return 0;
        }
        FUZZ_CHECK(stream.size() >= kGamutStreamBytes, "a short stream was taken");
        FUZZ_CHECK(
            std::memcmp(&d.BlackL, stream.data() + 8, 4) == 0 || d.BlackL == FloatAt(stream, 8),
            "BlackL is not the header's");
    } else {
        const std::string file = folder + "profile.ini";
        const std::vector<uint8_t> text = in.Rest();
        fuzz::WriteFile(file, text.data(), text.size());
        try {
            LoadGamutFromIni(file, d);
        } catch (const GamutStreamError&) {
            ExpectSphere(grids.first, "damaged section");
            FUZZ_CHECK(d.BlackL == 50.0f,
                       "a damaged section left BlackL at " + std::to_string(d.BlackL));
            return 0;
        }
        if (grids.first.Cell(0, 0).Count == 0) {
            ExpectSphere(grids.first, "section without lines");
            return 0;
        }
    }
    ExpectPointsInSegments(grids.first);

    // Written and loaded again: the same points, through the section as well.
    const std::string file = folder + "again.ini";
    std::remove(file.c_str());
    SaveGamutToIni(file, d);
    TGamutDescriptor again;
    again.Grid = &grids.second;
    LoadGamutFromIni(file, again);
    FUZZ_CHECK(again.BlackL == d.BlackL, "BlackL changed when written and loaded again");
    ExpectSamePoints(grids.first, grids.second);
    return 0;
}

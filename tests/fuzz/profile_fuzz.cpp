// Colour profiles. The input picks the gamma, whether the lookup table is
// read (the sample table lies beside the profile), then gives the profile
// text. Holds: a profile that is refused leaves every record of the profile
// loaded before as it was; one that loads gives the same records when it is
// loaded again.
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "FuzzSupport.h"
#include "tools/make_profile/SampleProfile.h"

using namespace zk350;
using zk350::fuzz::Input;

namespace {

// Every record a profile load sets, as bytes.
std::vector<uint8_t> State() {
    std::vector<uint8_t> s;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        s.insert(s.end(), b, b + n);
    };
    put(ProfileFileName.data(), ProfileFileName.size());
    put(&ProfileLoaded, sizeof ProfileLoaded);
    if (PrinterGamut.Allocated())
        for (int i = 0; i < kGbdSegments; ++i)
            for (int j = 0; j < kGbdSegments; ++j)
                put(&PrinterGamut.Cell(i, j), sizeof(TGamutCell));
    put(&PrinterBlackL, sizeof PrinterBlackL);
    put(&PaperWhite, sizeof PaperWhite);
    put(&PaperBlackPoint, sizeof PaperBlackPoint);
    put(&CurrentGMA, sizeof CurrentGMA);
    put(&LCMapEnabled, sizeof LCMapEnabled);
    put(&InkCurves, sizeof InkCurves);
    put(BlackGenTables.Table.data(), sizeof BlackGenTables.Table);
    for (bool present : BlackGenTables.Present) s.push_back(present ? 1 : 0);
    const bool lut = CurrentGamutTransform != nullptr;
    s.push_back(lut ? 1 : 0);
    if (lut) {
        s.push_back(CurrentGamutTransform->Valid);
        put(CurrentGamutTransform->Header.data(), kLutHeaderSize);
        put(CurrentGamutTransform->Nodes.data(), 4096);  // the first nodes stand for the table
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    static const std::string folder = [] {
        const std::string f = fuzz::FreshFolder("profile");
        sample::WriteSampleProfile(f, "Sample");
        return f;
    }();
    const std::string file = folder + "fuzz.icc";

    Input in(data, size);
    const uint8_t how = in.Byte();
    const double gammas[] = {0.0, 1.0, 1.8, 2.2};
    const double gamma = how & 4 ? in.Take<double>() : gammas[how & 3];
    const bool withLut = how & 8;
    const std::vector<uint8_t> text = in.Rest();
    fuzz::WriteFile(file, text.data(), text.size());

    const std::vector<uint8_t> before = State();
    try {
        LoadProfileByName(file, withLut, gamma);
    } catch (const std::exception& e) {
        FUZZ_CHECK(State() == before,
                   std::string("a refused profile changed the loaded one: ") + e.what());
        return 0;
    }
    const std::vector<uint8_t> loaded = State();
    LoadProfileByName(file, withLut, gamma);
    FUZZ_CHECK(State() == loaded, "the same profile loaded again gives other records");
    return 0;
}

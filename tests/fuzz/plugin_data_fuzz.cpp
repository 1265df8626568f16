// A settings block from the host, then every reader of the block: the
// whole block and each value as text, the job record, the printer
// description, the store, and a short ink-coded job to a print file.
// Holds: the block is taken exactly when the bytes copied over it leave our
// module name, and is then the old block with those bytes in place; each
// reported value is the block's; the store gives the block back; a job the
// block lets run to its end leaves a whole stream in its print file.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "FuzzSupport.h"
#include "Platform/ShortString.h"
#include "host/JobStreamReader.h"
#include "zk350/plugin.h"

using namespace zk350;
using zk350::fuzz::Input;

namespace {

constexpr size_t kBlock = sizeof(TPluginSettings);

bool OwnName(const uint8_t* block) {
    return block[4] == 13 && std::memcmp(block + 5, "Quarnel_ZK350", 13) == 0;
}

// Without the black-generation mend, values outside [0, 1] reach undefined
// conversions in the row separation; the input is kept inside then.
void HoldGcr(TGcrSettings& g) {
    for (double* v : {&g.BeginAt, &g.Smoothing, &g.FullAt, &g.Effect})
        if (!(*v >= 0 && *v <= 1)) *v = 0.5;
}

void CheckReaders(const TPluginSettings& s) {
    uint8_t text[256];
    Get_Plugin_Datatype(10, text);
    FUZZ_CHECK(ReadShortString(text, 255) == ReadShortString(s.ProfilePath),
               "profile path differs");
    Get_Plugin_Datatype(14, text);
    FUZZ_CHECK(ReadShortString(text, 255) == ReadShortString(s.OutputFile), "output file differs");
    const std::pair<int32_t, int32_t> integers[] = {{15, s.QueueIndex}, {17, s.XDpi}, {18, s.YDpi}};
    for (const auto& [id, value] : integers) {
        Get_Plugin_Datatype(id, text);
        FUZZ_CHECK(ReadShortString(text, 255) == std::to_string(value),
                   "identifier " + std::to_string(id) + " differs");
    }
    for (int32_t id = -1; id <= 30; ++id) Get_Plugin_Datatype(id, text);

    TJobSettings job;
    std::memset(&job, 0xCC, sizeof job);
    Get_Plugin_Settings(&job);
    FUZZ_CHECK(job.XDpi == s.XDpi && job.YDpi == s.YDpi && job.InkSet == s.InkSet &&
                   job.DotStyle == s.DotStyle && job.Passes == s.Passes &&
                   job.NoiseAmount == s.NoiseAmount && job.DitherType == s.DitherType &&
                   job.QueueIndex == s.QueueIndex,
               "the job record differs from the block");
    FUZZ_CHECK(std::memcmp(job.ScreenAngles, s.ScreenAngles, sizeof job.ScreenAngles) == 0 &&
                   std::memcmp(job.OutputFile, s.OutputFile, sizeof job.OutputFile) == 0,
               "the job record's angles or output file differ from the block");
    FUZZ_CHECK(job.ErrorDiffusion == (s.DitherType == 0 ? 1 : 0), "error diffusion flag differs");

    // The description is written into exactly its 580 bytes.
    auto description = std::make_unique<uint8_t[]>(ZK350_PRINTER_DESCRIPTION_SIZE);
    Query_Printer(reinterpret_cast<TPrinterDescription*>(description.get()));
    int32_t settingsSize;
    std::memcpy(&settingsSize, description.get() + offsetof(TPrinterDescription, SettingsSize), 4);
    FUZZ_CHECK(settingsSize == static_cast<int32_t>(kBlock),
               "the description's block size differs");

    // The store gives the block back (a profile without a folder gains one).
    const std::string profile = ReadShortString(s.ProfilePath);
    if (profile.empty() || profile.find_first_of("/\\") != std::string::npos) {
        SaveSettingsToRegistry();
        std::memset(&PluginSettings, 0, kBlock);
        FUZZ_CHECK(LoadSettingsFromRegistry(), "the stored block was not read whole");
        FUZZ_CHECK(std::memcmp(&PluginSettings, &s, kBlock) == 0, "the stored block differs");
    }
}

// A short ink-coded job; when every step reports success, the print file
// holds a whole stream: header, every row with every plane, the trailer.
void RunJob(Input& in, const TPluginSettings& s, const std::string& printFile) {
    const int sourceWidth = in.Range(1, 24), sourceHeight = in.Range(1, 3);
    const int outputWidth = in.Range(1, 48), outputHeight = in.Range(1, 4);
    std::filesystem::remove(printFile);
    const std::vector<uint8_t> name = fuzz::ShortText("block");
    if (Prepare_PrintJob(sourceWidth, sourceHeight, outputWidth, outputHeight, 5, name.data()) !=
        0) {
        Finalize_PrintJob();
        return;
    }
    bool ok = Plugin_OpenPrinter() == 0;
    ok = ok && Plugin_StartDoc(name.data()) == 0;
    ok = ok && Plugin_StartPage(1) == 0;
    std::vector<uint8_t> rows[4];
    for (auto& r : rows) r.assign(sourceWidth, 0);
    for (int y = 0; ok && y < outputHeight; ++y) {
        for (auto& r : rows)
            for (uint8_t& v : r) v = in.Byte();
        for (uint8_t& m : rows[3])
            if ((m & 64) && (m & 63) == 63) m &= 63;  // the reserved selector fails its row
        ok = Plugin_PrintRow(rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(),
                             sourceWidth, outputWidth, -1) == 0;
        ok = ok && Plugin_PrintRow(rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(),
                                   sourceWidth, outputWidth, y) == 0;
    }
    if (ok) {
        Plugin_EndPage();
        Plugin_EndDoc();
    }
    Plugin_ClosePrinter();
    const int32_t status = Plugin_Status();
    Finalize_PrintJob();
    if (!ok || status != 1) return;
    const std::vector<uint8_t> stream = fuzz::ReadFile(printFile);
    const test::InkSetModel set = test::InkSetOf(s.InkSet);
    const int bits = s.DotStyle >= 3 && s.DotStyle <= 5 ? 2 : 1;
    test::DecodedStream d;
    try {
        d = test::DecodeStream(stream, set.Planes, outputWidth, bits, outputHeight);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("the print file is not a whole stream: ") + e.what());
    }
    FUZZ_CHECK(d.Trailer == test::kTrailer, "the print file does not end with the trailer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    static const std::string printFile = fuzz::FreshFolder("block") + "job.prn";
    // Every input starts from the block of a fresh start, printing to a file.
    static const TPluginSettings initial = [] {
        Initialize_Plugin();
        WriteShortString(PluginSettings.OutputFile, printFile);
        return PluginSettings;
    }();
    PluginSettings = initial;

    Input in(data, size);
    const uint8_t how = in.Byte();
    int32_t blockSize = static_cast<int32_t>(kBlock);
    if (how & 1) blockSize = in.Range(-4, static_cast<int>(kBlock) + 8);
    const bool nameKept = how & 2;
    const bool fileKept = how & 4;
    const bool printable = how & 8;
    std::vector<uint8_t> bytes = in.Bytes(blockSize > 0 ? static_cast<size_t>(blockSize) : 0);
    bytes.resize(blockSize > 0 ? static_cast<size_t>(blockSize) : 0, 0);
    // Mostly blocks that carry our name and print to the harness's file.
    TPluginSettings merged = initial;
    auto* m = reinterpret_cast<uint8_t*>(&merged);
    if (nameKept && bytes.size() >= 18) std::memcpy(bytes.data() + 4, m + 4, 14);
    if (fileKept && bytes.size() >= offsetof(TPluginSettings, OutputFile) + 256)
        std::memcpy(bytes.data() + offsetof(TPluginSettings, OutputFile), initial.OutputFile, 256);
    if (printable && bytes.size() == kBlock) {
        // Printer settings a job can run with; the rest of the block as it came.
        TPluginSettings s;
        std::memcpy(&s, bytes.data(), kBlock);
        s.InkSet = static_cast<int32_t>(static_cast<uint32_t>(s.InkSet) % 6);
        s.DotStyle = static_cast<int32_t>(static_cast<uint32_t>(s.DotStyle) % 6);
        s.DitherType = static_cast<int32_t>(static_cast<uint32_t>(s.DitherType) % 6);
        s.XDpi = s.XDpi & 1 ? 720 : 360;
        s.YDpi = s.YDpi & 1 ? 720 : 360;
        s.Passes = static_cast<int32_t>(static_cast<uint32_t>(s.Passes) % 3);
        std::memcpy(bytes.data(), &s, kBlock);
    }
    if (!fuzz::CheckOn("gcr-range") &&
        bytes.size() >= offsetof(TPluginSettings, Gcr) + sizeof(TGcrSettings)) {
        TGcrSettings g;
        std::memcpy(&g, bytes.data() + offsetof(TPluginSettings, Gcr), sizeof g);
        HoldGcr(g);
        std::memcpy(bytes.data() + offsetof(TPluginSettings, Gcr), &g, sizeof g);
    }

    // The host's buffer holds exactly the bytes it names.
    auto buffer = std::make_unique<uint8_t[]>(bytes.size() + 1);
    if (!bytes.empty()) std::memcpy(buffer.get(), bytes.data(), bytes.size());
    Set_Plugin_Data(bytes.empty() ? nullptr : buffer.get(), blockSize);

    bool taken = false;
    if (blockSize > 0 && static_cast<size_t>(blockSize) <= kBlock && !bytes.empty()) {
        std::memcpy(m, bytes.data(), bytes.size());  // not empty here
        taken = OwnName(m);
    }
    TPluginSettings now;
    FUZZ_CHECK(Get_Plugin_Data(&now) == static_cast<int32_t>(kBlock), "the block size differs");
    FUZZ_CHECK(
        std::memcmp(&now, taken ? &merged : &initial, kBlock) == 0,
        taken ? "an accepted block is not the block sent" : "a refused block changed the block");

    CheckReaders(now);
    PluginSettings = now;
    if (ReadShortString(now.OutputFile) == printFile) RunJob(in, now, printFile);
    return 0;
}

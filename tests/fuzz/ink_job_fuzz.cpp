// A whole ink-coded job to a print file, with the printer settings, sizes
// and pixels from the input, checked by the tests' own stream reader and
// screening model (no noise, screen angles 0, black kept as black).
// Holds: the print file is a whole stream (the header for the job, every
// row with every plane, the trailer) and every row carries the dots the
// model gives; a row with the reserved selector is refused.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Drivers/Print/uprintcontroller.h"
#include "FuzzSupport.h"
#include "host/JobStreamReader.h"
#include "host/ModelJobBlock.h"
#include "zk350/plugin.h"

using namespace zk350;
using namespace zk350::test;
using zk350::fuzz::Input;

// Draws a job from the input, drives it through the plugin's calls from Prepare_PrintJob to
// Finalize_PrintJob, then decodes the print file and compares it with the model. The plugin keeps
// its state between inputs in one process, so the early return for a refused job also has to close
// the printer and finalize.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    static const std::string printFile = fuzz::FreshFolder("job") + "job.prn";
    // Taken once, right after initialization; each input starts from a copy, so no setting of an
    // earlier job carries over.
    static const TPluginSettings initial = [] {
        Initialize_Plugin();
        return PluginSettings;
    }();

    Input in(data, size);
    ModelJob job;
    job.InkSet = in.Range(0, 5);
    job.DotStyle = in.Range(0, 5);
    job.DitherType = in.Range(0, 1);
    job.SourceWidth = in.Range(1, 40);
    job.SourceHeight = in.Range(1, 6);
    job.OutputWidth = in.Range(1, 80);
    job.OutputHeight = in.Range(1, 10);
    const bool reservedAllowed = in.Bool();
    std::vector<InkPixel> pixels(static_cast<size_t>(job.SourceWidth) * job.SourceHeight);
    bool reserved = false;
    for (InkPixel& p : pixels) {
        p = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
        // The reserved selector is bit 64 with all six low bits set, so modes 127 and 255. Masking
        // with 63 turns either into 63, which has bit 64 clear and is an ordinary mode.
        if ((p.Mode & 64) && (p.Mode & 63) == 63) {
            if (reservedAllowed)
                reserved = true;
            else
                p.Mode &= 63;
        }
    }
    // Holds references to pixels and job, which both live until the model has used it at the end.
    job.Image = [&](int x, int y) { return pixels[static_cast<size_t>(y) * job.SourceWidth + x]; };

    TPluginSettings block = initial;
    SetModelJobSettings(block, job, printFile);
    Set_Plugin_Data(&block, sizeof block);
    // A file left by the previous input must not be taken for this job's output.
    std::filesystem::remove(printFile);

    const std::vector<uint8_t> name = fuzz::ShortText("fuzz job");
    FUZZ_CHECK(Prepare_PrintJob(job.SourceWidth, job.SourceHeight, job.OutputWidth,
                                job.OutputHeight, 5, name.data()) == 0,
               "the job was not prepared");
    FUZZ_CHECK(Plugin_OpenPrinter() == 0, "the print file did not open");
    FUZZ_CHECK(Plugin_StartDoc(name.data()) == 0, "the document did not start");
    FUZZ_CHECK(Plugin_StartPage(1) == 0, "the page did not start");
    std::vector<uint8_t> b1(job.SourceWidth), b2(job.SourceWidth), b3(job.SourceWidth),
        modes(job.SourceWidth);
    int lastSource = -1;
    bool refused = false;
    for (int r = 0; r < job.OutputHeight && !refused; ++r) {
        // Spreads the output rows over the source so that first and last rows meet: 6 source rows
        // on 10 output rows give row 0 for r = 0, 5 * 4 / 9 = 2 for r = 4, and 5 for r = 9. A
        // single output row uses source row 0, which also avoids dividing by zero.
        const int s =
            job.OutputHeight > 1
                ? static_cast<int>(int64_t{job.SourceHeight - 1} * r / (job.OutputHeight - 1))
                : 0;
        // The source row never goes back as r grows, so comparing with the last one is enough to
        // hand over each used row once. When the output is shorter, some source rows are skipped,
        // and a reserved selector in one of those refuses nothing.
        if (s != lastSource) {
            bool hasReserved = false;
            for (int x = 0; x < job.SourceWidth; ++x) {
                const InkPixel p = job.Image(x, s);
                b1[x] = p.V1, b2[x] = p.V2, b3[x] = p.V3, modes[x] = p.Mode;
                hasReserved = hasReserved || ((p.Mode & 64) && (p.Mode & 63) == 63);
            }
            // Row number -1 hands over a new source row; the calls below pass the same buffers
            // with the output row's number. A refusal is expected here, before any output row is
            // asked for from that source row.
            const uint8_t result = Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(),
                                                   job.SourceWidth, job.OutputWidth, -1);
            FUZZ_CHECK(result == (hasReserved ? 1 : 0),
                       hasReserved ? "a row with the reserved selector was taken"
                                   : "a source row was refused");
            refused = hasReserved;
            lastSource = s;
            if (refused) break;
        }
        FUZZ_CHECK(Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(), job.SourceWidth,
                                   job.OutputWidth, r) == 0,
                   "output row " + std::to_string(r) + " failed");
        FUZZ_CHECK(Plugin_Status() == 0, "the job's status changed while printing");
    }
    // A refused job leaves no complete page, so it skips the page and document ends and its file
    // is not compared.
    if (refused) {
        Plugin_ClosePrinter();
        Finalize_PrintJob();
        return 0;
    }
    Plugin_EndPage();
    Plugin_EndDoc();
    Plugin_ClosePrinter();
    // The status is 0 during printing and must be 1 once the printer is closed; it is read before
    // the job is finalized.
    FUZZ_CHECK(Plugin_Status() == 1, "the job did not end");
    Finalize_PrintJob();
    (void)reserved;

    const std::vector<uint8_t> stream = fuzz::ReadFile(printFile);
    const InkSetModel set = InkSetOf(job.InkSet);
    DecodedStream d;
    try {
        // A decoding error becomes a failed property with its message; Fail does not return, so d
        // is filled whenever the checks below run.
        d = DecodeStream(stream, set.Planes, job.OutputWidth, BitsOf(job), job.OutputHeight);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("the print file is not a whole stream: ") + e.what());
    }
    FUZZ_CHECK(d.Header == JobHeader(720, job.OutputWidth, job.OutputHeight, false, 1, true),
               "the header differs");
    FUZZ_CHECK(d.Trailer == kTrailer, "the trailer differs");
    const DotImage expected = ExpectedDots(job);
    // Has to come before the loop, which indexes the decoded rows by the model's row count.
    FUZZ_CHECK(d.Rows.size() == expected.size(), "row count differs");
    for (size_t r = 0; r < expected.size(); ++r)
        for (int p = 0; p < set.Planes; ++p)
            FUZZ_CHECK(d.Rows[r][p] == expected[r][p],
                       "ink set " + std::to_string(job.InkSet) + " dot style " +
                           std::to_string(job.DotStyle) + " method " +
                           std::to_string(job.DitherType) + ": row " + std::to_string(r) +
                           " plane " + std::to_string(p) + " differs from the model");
    return 0;
}

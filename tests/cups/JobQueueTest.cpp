// A whole ink-coded job through the built module to the private scheduler's test
// queue: what the queue writes out is byte for byte the job's print file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Spooler.h"
#include "host/HostJob.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

class QueueJob : public HostJob {};

TEST_F(QueueJob, ArrivesByteForByteAsItsPrintFile) {
    const char* queue = std::getenv("ZK350_TEST_QUEUE");
    const char* output = std::getenv("ZK350_TEST_QUEUE_OUTPUT");
    if (!queue || !output || !std::getenv("CUPS_SERVER")) GTEST_SKIP() << "no test queue";
    int32_t index = -1;
    const std::vector<TPrinterEntry> printers = GetPrinterList();
    for (size_t i = 0; i < printers.size(); ++i)
        if (printers[i].Name == queue) index = static_cast<int32_t>(i);
    ASSERT_GE(index, 0) << queue << " is not in the printer list";

    ModelJob job;
    job.InkSet = 2;
    job.DotStyle = 3;
    job.DitherType = 1;
    job.SourceWidth = 300;
    job.SourceHeight = 40;
    job.OutputWidth = 600;
    job.OutputHeight = 60;
    job.Image = Ramps;

    const std::string file = MakeTempFolder("queue") + "same-job.prn";
    Configure(job, file);
    Run(job);
    if (HasFatalFailure()) return;
    const Bytes reference = ReadFile(file);
    ExpectStream(reference, job);
    if (HasFatalFailure()) return;

    Configure(job, "", index);
    Run(job);
    if (HasFatalFailure()) return;
    // The queue writes the job out after it is accepted: wait for all of it.
    Bytes received;
    for (int i = 0; i < 200; ++i) {
        received = ReadFile(output);
        if (received.size() >= reference.size() && received == reference) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(received.size(), reference.size());
    EXPECT_TRUE(received == reference) << "the queue's output differs from the print file";
}

}  // namespace
}  // namespace zk350::test

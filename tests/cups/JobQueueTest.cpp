// A whole ink-coded job through the built module to the private scheduler's test
// queue: what the queue writes out is byte for byte the job's print file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <cups/cups.h>

#include "Platform/Spooler.h"
#include "host/HostJob.h"
#include "support/TestEnvironment.h"

namespace zk350::test {
namespace {

// The newest job of the queue and its state (id 0 when there is none).
std::pair<int, ipp_jstate_t> NewestJob(const char* queue) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    std::pair<int, ipp_jstate_t> newest{0, IPP_JSTATE_PENDING};
    for (int i = 0; i < n; ++i)
        if (jobs[i].id > newest.first) newest = {jobs[i].id, jobs[i].state};
    cupsFreeJobs(n, jobs);
    return newest;
}

// Waits until the queue's newest job has finished one way or another.
std::pair<int, ipp_jstate_t> WaitForNewestJob(const char* queue) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const auto job = NewestJob(queue);
        if (job.first == 0 || job.second >= IPP_JSTATE_CANCELED) return job;
        if (std::chrono::steady_clock::now() > until) return job;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Jobs to the private scheduler's test queue (skipped without one).
class QueueJob : public HostJob {
protected:
    void SetUp() override {
        HostJob::SetUp();
        queue = std::getenv("ZK350_TEST_QUEUE");
        output = std::getenv("ZK350_TEST_QUEUE_OUTPUT");
        if (!queue || !output || !std::getenv("CUPS_SERVER")) GTEST_SKIP() << "no test queue";
        const std::vector<TPrinterEntry> printers = GetPrinterList();
        for (size_t i = 0; i < printers.size(); ++i)
            if (printers[i].Name == queue) index = static_cast<int32_t>(i);
        ASSERT_GE(index, 0) << queue << " is not in the printer list";
    }
    // Runs the job to the queue and compares what the queue wrote out with
    // the job's print file.
    void ExpectQueueReceives(const Bytes& reference, const std::function<void()>& runToQueue) {
        WaitForNewestJob(queue);  // a job of an earlier test is written out first
        const int before = NewestJob(queue).first;
        runToQueue();
        if (HasFatalFailure()) return;
        const auto done = WaitForNewestJob(queue);
        ASSERT_GT(done.first, before) << "no job reached the queue";
        ASSERT_EQ(done.second, IPP_JSTATE_COMPLETED);
        // The file device has the whole job once the job is completed.
        Bytes received = ReadFileBytes(output);
        for (int i = 0; i < 100 && received != reference; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            received = ReadFileBytes(output);
        }
        EXPECT_EQ(received.size(), reference.size());
        EXPECT_TRUE(received == reference) << "the queue's output differs from the print file";
    }

    const char* queue = nullptr;
    const char* output = nullptr;
    int32_t index = -1;
};

TEST_F(QueueJob, ArrivesByteForByteAsItsPrintFile) {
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
    const Bytes reference = ReadFileBytes(file);
    ExpectStream(reference, job);
    if (HasFatalFailure()) return;

    ExpectQueueReceives(reference, [&] {
        Configure(job, "", index);
        Run(job);
    });
}

// An RGB job through the sample profile: the queue receives its print file.
TEST_F(QueueJob, AnRgbJobArrivesAsItsPrintFile) {
    ModelJob job;
    job.DitherType = 1;
    job.SourceWidth = 200;
    job.SourceHeight = 40;
    job.OutputWidth = 400;
    job.OutputHeight = 60;
    const auto image = [](int x, int y) {
        return RgbPixel{static_cast<uint8_t>(x), static_cast<uint8_t>(255 - 6 * y),
                        static_cast<uint8_t>(x + y)};
    };
    const std::string file = MakeTempFolder("rgb-queue") + "rgb.prn";
    Configure(job, file);
    UseProfile(ZK350_SAMPLE_PROFILE);
    RunColour(job, 1, image);
    if (HasFatalFailure()) return;
    const Bytes reference = ReadFileBytes(file);
    ASSERT_GT(reference.size(), 0u);

    ExpectQueueReceives(reference, [&] {
        Configure(job, "", index);
        UseProfile(ZK350_SAMPLE_PROFILE);
        RunColour(job, 1, image);
    });
}

}  // namespace
}  // namespace zk350::test

// The print-job state shared by the job exports and the windows that watch a job.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zk350 {

class TPrintEngine;

// The current job's engine, made by Prepare_PrintJob and freed by
// Finalize_PrintJob; none between jobs.
extern std::unique_ptr<TPrintEngine> PrintEngine;

// A job that cannot be printed as asked: Prepare_PrintJob shows the text and
// reports the job as not ready.
class TJobRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Status of the job record: 0 while the job runs; aborted once the user
// confirmed Abort, and after Plugin_ClosePrinter; failed after a
// Plugin_ClosePrinter that could not end the document whole.
inline constexpr int32_t JobAborted = 1;
inline constexpr int32_t JobFailed = 2;

// Stage texts of the job record.
inline constexpr std::string_view StageHeader = "Printing Header...";
inline constexpr std::string_view StagePrinting = "Printing...";
inline constexpr std::string_view StageFooter = "Printing Footer...";
inline constexpr std::string_view StageFinalizing = "Finalizing Printjob...";
inline constexpr std::string_view StagePrintError = "Print Error Detected!";

// True while a print-job call runs, after showing that ExportName is refused:
// an export that would change what the job reads (the profile, the block,
// the preview, the tables) refuses a call made from inside one, as a host
// timer or window can while the job's windows process events.
bool RefusedDuringJobCall(const char* ExportName);

// True from Prepare_PrintJob to Finalize_PrintJob (while a job has its
// engine), and while a job call runs.
bool PrintJobOpen();

// True while the current job's engine reports a failed open or write.
bool PrintEngineErrorFlag();

// Copies the ink rows into the engine's planes for one output row.
void SendRowToEngine();

// The job's printer as the printer list names it (cut before " on "); empty
// when the job's queue index names none.
std::string QueuePrinterName();
// Opens the queue window of a printer; false when it cannot.
bool OpenPrinterQueue(const std::string& name);

}  // namespace zk350

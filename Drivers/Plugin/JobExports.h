// The print-job state shared by the job exports and the windows that watch a job.
#pragma once

#include <string>

namespace zk350 {

// True while the current job's engine reports a failed open or write.
bool PrintEngineErrorFlag();

// The job's printer as the printer list names it (cut before " on "); empty
// when the job's queue index names none.
std::string QueuePrinterName();
// Opens the queue window of a printer; false when it cannot.
bool OpenPrinterQueue(const std::string& name);

}  // namespace zk350

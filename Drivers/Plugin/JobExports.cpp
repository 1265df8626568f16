// The print-job exports: one job runs Prepare, Open, StartDoc, pages and rows, EndDoc,
// Close, Finalize. Until the job pipeline lands each reports "nothing happened".
#include "Drivers/Plugin/JobExports.h"

#include "zk350/plugin.h"

namespace zk350 {

bool PrintEngineErrorFlag() { return false; }
std::string QueuePrinterName() { return {}; }
bool OpenPrinterQueue(const std::string&) { return false; }

}  // namespace zk350

extern "C" {

uint8_t Prepare_PrintJob(int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*) { return 1; }
void Finalize_PrintJob(void) {}
uint8_t Plugin_OpenPrinter(void) { return 1; }
uint8_t Plugin_StartDoc(const uint8_t*) { return 0; }
int32_t Plugin_StartPage(int32_t) { return 0; }
int32_t Plugin_StartCut(void) { return 0; }
void Plugin_EndCut(void) {}
void Plugin_EndPage(void) {}
void Plugin_EndDoc(void) {}
void Plugin_ClosePrinter(void) {}
uint8_t Plugin_PrintRow(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int32_t, int32_t, int32_t) { return 1; }
int32_t Plugin_PrintVector(int32_t, double, double) { return 0; }
int32_t Plugin_Status(void) { return 0; }

}  // extern "C"

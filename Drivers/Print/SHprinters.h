#pragma once
// A printer's queue window and its properties, opened through the desktop as
// the printer's page of the local CUPS web interface.

#include <string>

namespace zk350 {

// The printer is looked up in the system's printer list without regard to
// letter case; false when it is not there or nothing could open the page.
bool ShowPrinterQueue(const std::string& printerName);
bool ShowPrinterProperties(const std::string& printerName);

}  // namespace zk350

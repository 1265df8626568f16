#include "Platform/ExportBarrier.h"

#include <cstdio>

#include "Platform/MessageBox.h"

namespace zk350 {

void ReportExportFailure(const char* exportName, const char* what) noexcept {
    try {
        ShowMessage(what ? what : "", exportName ? exportName : "", MsgButtons::Ok, MsgIcon::Error);
    } catch (...) {
        // Even the box failed: standard error is the last place left.
        std::fprintf(stderr, "%s: %s\n", exportName ? exportName : "", what ? what : "");
    }
}

}  // namespace zk350

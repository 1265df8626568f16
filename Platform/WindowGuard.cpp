/*
 * Shows a handler's failure in a message box and falls back to standard error when showing the box
 * itself throws.
 */
#include "Platform/WindowGuard.h"

#include <cstdio>

#include "Platform/MessageBox.h"

namespace zk350 {

void ReportHandlerFailure(const char* handler, const char* what) noexcept {
    const char* text = what && *what ? what : "Unknown failure";
    try {
        ShowMessage(text, handler ? handler : "", MsgButtons::Ok, MsgIcon::Error);
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", handler ? handler : "", text);
    }
}

}  // namespace zk350

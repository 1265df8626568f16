#pragma once
// Every export is a boundary: an exception must never reach the host (it would
// end it). A failure inside is shown to the user and the export returns its
// failure value.

#include <exception>
#include <string>

namespace zk350 {

// Shows the text of a failure that stopped an export.
void ReportExportFailure(const char* exportName, const char* what) noexcept;

template <class R, class F>
R Guarded(const char* exportName, R failure, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        ReportExportFailure(exportName, e.what());
    } catch (...) {
        ReportExportFailure(exportName, "Unknown failure");
    }
    return failure;
}

template <class F>
void Guarded(const char* exportName, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        ReportExportFailure(exportName, e.what());
    } catch (...) {
        ReportExportFailure(exportName, "Unknown failure");
    }
}

}  // namespace zk350

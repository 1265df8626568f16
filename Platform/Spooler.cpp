#include "Platform/Spooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk350 {
namespace {

ScopedPrinterList* g_printerList = nullptr;
ScopedSpoolSinkFactory* g_sinkFactory = nullptr;
std::string g_selectedPrinter;

std::string CupsErrorText(const char* fallback) {
    const char* text = cupsLastErrorString();
    return text && *text ? std::string(text) : std::string(fallback);
}

}  // namespace

// ---------------------------------------------------------------------------
// Printer list

std::vector<TPrinterEntry> GetPrinterList() {
    if (g_printerList) return g_printerList->printers_;
    std::vector<TPrinterEntry> list;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance) continue;  // saved option sets, not printers
        list.push_back({dests[i].name, dests[i].is_default != 0});
    }
    cupsFreeDests(count, dests);
    return list;
}

std::string PrinterNameAt(int32_t index) {
    const auto list = GetPrinterList();
    if (index == -1) {
        for (const auto& p : list)
            if (p.IsDefault) return p.Name;
        throw std::runtime_error("No default printer");
    }
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw std::runtime_error("Printer index out of range");
    return list[static_cast<size_t>(index)].Name;
}

std::string FindPrinterNoCase(const std::string& name) {
    for (const auto& p : GetPrinterList())
        if (strcasecmp(p.Name.c_str(), name.c_str()) == 0) return p.Name;
    return {};
}

void SelectPrinter(const std::string& name) { g_selectedPrinter = name; }

std::string SelectedPrinterName() {
    if (!g_selectedPrinter.empty()) return g_selectedPrinter;
    for (const auto& p : GetPrinterList())
        if (p.IsDefault) return p.Name;
    return {};
}

ScopedPrinterList::ScopedPrinterList(std::vector<TPrinterEntry> printers)
    : printers_(std::move(printers)), previous_(g_printerList), previousSelection_(g_selectedPrinter) {
    g_printerList = this;
    g_selectedPrinter.clear();  // a selection names a printer of the list it was made in
}

ScopedPrinterList::~ScopedPrinterList() {
    g_printerList = previous_;
    g_selectedPrinter = previousSelection_;
}

// ---------------------------------------------------------------------------
// CUPS sink

TCupsSpoolSink::~TCupsSpoolSink() {
    if (IsOpen()) Abort();
}

bool TCupsSpoolSink::FileFailure(const char* what) {
    error_ = std::string(what) + ": " + std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
}

bool TCupsSpoolSink::Open(const std::string& printer, const std::string& documentName,
                          const std::string& outputFile) {
    if (IsOpen()) Abort();
    error_.clear();
    jobId_ = 0;
    printer_ = printer;

    if (!outputFile.empty()) {
        // The name may come from a stored block: never follow a link, never
        // block on a pipe, and write only into a regular file.
        fd_ = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                     0666);
        if (fd_ < 0) return FileFailure(outputFile.c_str());
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return FileFailure(outputFile.c_str());
        if (!S_ISREG(st.st_mode)) {
            errno = EINVAL;
            ::close(fd_);
            fd_ = -1;
            error_ = outputFile + ": not a regular file";
            return false;
        }
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd_, 0) != 0)
            return FileFailure(outputFile.c_str());
        return true;
    }

    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                         nullptr);
    if (!http_) {
        error_ = CupsErrorText("Unable to connect to the print server");
        return false;
    }
    jobId_ = cupsCreateJob(http_, printer.c_str(), documentName.c_str(), 0, nullptr);
    if (jobId_ == 0) {
        error_ = CupsErrorText("Unable to create the print job");
        CloseConnection();
        return false;
    }
    if (cupsStartDocument(http_, printer.c_str(), jobId_, documentName.c_str(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
        error_ = CupsErrorText("Unable to start the print document");
        Abort();
        return false;
    }
    return true;
}

bool TCupsSpoolSink::Write(const void* data, size_t count) {
    if (!IsOpen()) {
        error_ = "No print document is open";
        return false;
    }
    if (count == 0) return true;  // an empty chunk would end the document
    if (fd_ >= 0) {
        auto* p = static_cast<const char*>(data);
        while (count > 0) {
            const ssize_t n = ::write(fd_, p, count);
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = std::string("Write to the print file failed: ") + std::strerror(errno);
                return false;
            }
            p += n;
            count -= static_cast<size_t>(n);
        }
        return true;
    }
    if (cupsWriteRequestData(http_, static_cast<const char*>(data), count) != HTTP_STATUS_CONTINUE) {
        error_ = CupsErrorText("Unable to send print data");
        return false;
    }
    return true;
}

bool TCupsSpoolSink::Close() {
    if (fd_ >= 0) {
        const int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0) {
            error_ = std::string("Closing the print file failed: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    if (!http_) {
        error_ = "No print document is open";
        return false;
    }
    const ipp_status_t status = cupsFinishDocument(http_, printer_.c_str());
    CloseConnection();
    // Only the successful-ok group means the server took the job.
    if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
        error_ = CupsErrorText("The print server refused the document");
        return false;
    }
    return true;
}

void TCupsSpoolSink::Abort() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    if (!http_) return;
    // The half-sent request holds this connection: drop it, then cancel the
    // job over a connection of its own.
    CloseConnection();
    if (jobId_ > 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), jobId_, 0);
}

void TCupsSpoolSink::CloseConnection() {
    if (http_) httpClose(http_);
    http_ = nullptr;
}

// ---------------------------------------------------------------------------
// Memory sink

bool TMemorySpoolSink::Open(const std::string& printer, const std::string& documentName,
                            const std::string& outputFile) {
    auto& r = *record_;
    if (r.FailOpen) {
        error_ = "Open refused";
        return false;
    }
    r.Printer = printer;
    r.DocumentName = documentName;
    r.OutputFile = outputFile;
    ++r.Opened;
    open_ = true;
    return true;
}

bool TMemorySpoolSink::Write(const void* data, size_t count) {
    auto& r = *record_;
    const size_t call = r.WriteCalls++;
    if (r.OnWrite) r.OnWrite(call);
    if (!open_ || std::find(r.FailWrites.begin(), r.FailWrites.end(), call) != r.FailWrites.end()) {
        error_ = "Write refused";
        return false;
    }
    auto* p = static_cast<const uint8_t*>(data);
    r.Bytes.insert(r.Bytes.end(), p, p + count);
    r.WriteSizes.push_back(count);
    return true;
}

bool TMemorySpoolSink::Close() {
    if (!open_) return false;
    open_ = false;
    ++record_->Closed;
    if (record_->FailClose) {
        error_ = "Close refused";
        return false;
    }
    return true;
}

void TMemorySpoolSink::Abort() {
    if (!open_) return;
    open_ = false;
    ++record_->Aborted;
}

// ---------------------------------------------------------------------------
// Sink factory

std::unique_ptr<TSpoolSink> CreateSpoolSink() {
    if (g_sinkFactory && g_sinkFactory->factory_) return g_sinkFactory->factory_();
    return std::make_unique<TCupsSpoolSink>();
}

ScopedSpoolSinkFactory::ScopedSpoolSinkFactory(SpoolSinkFactory factory)
    : factory_(std::move(factory)), previous_(g_sinkFactory) {
    g_sinkFactory = this;
}

ScopedSpoolSinkFactory::~ScopedSpoolSinkFactory() { g_sinkFactory = previous_; }

}  // namespace zk350

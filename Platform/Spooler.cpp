#include "Platform/Spooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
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

std::string g_printServerError;

std::string CupsErrorText(const char* fallback) {
    const char* text = cupsLastErrorString();
    return text && *text ? std::string(text) : std::string(fallback);
}

// CUPS's own text for a failed connection, said as what it means.
std::string ServerUnreachableText() {
    const char* server = cupsServer();
    return std::string("The print server ") + (server ? server : "") +
           " cannot be reached: " + CupsErrorText("no answer");
}

}  // namespace

// ---------------------------------------------------------------------------
// Printer list

std::vector<TPrinterEntry> GetPrinterList() {
    g_printServerError.clear();
    if (g_printerList) return g_printerList->printers_;
    std::vector<TPrinterEntry> list;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // The user's default may be an instance ("printer/instance"): its printer
    // is the default printer.
    const char* defaultPrinter = nullptr;
    for (int i = 0; i < count; ++i)
        if (dests[i].is_default) defaultPrinter = dests[i].name;
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance) continue;  // saved option sets, not printers
        const bool isDefault = defaultPrinter && std::strcmp(dests[i].name, defaultPrinter) == 0;
        list.push_back({dests[i].name, isDefault});
    }
    cupsFreeDests(count, dests);
    // Server errors mean no answer; a server without queues answers with none.
    if (count == 0 && cupsLastError() >= IPP_STATUS_ERROR_INTERNAL)
        g_printServerError = ServerUnreachableText();
    return list;
}

const std::string& PrintServerError() { return g_printServerError; }

std::string PrinterNameAt(int32_t index) {
    const auto list = GetPrinterList();
    if (!g_printServerError.empty()) throw std::runtime_error(g_printServerError);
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

bool TCupsSpoolSink::FileFailure(const std::string& what) {
    error_ = what + ": " + std::strerror(errno);
    DropPrintFile();
    return false;
}

// The document is written to a new file beside the print file and takes the
// print file's place only when it is closed whole, so a failed or aborted job
// leaves the old print file as it was.
bool TCupsSpoolSink::OpenPrintFile(const std::string& path) {
    // The name may come from a stored block: never write through a link or
    // into anything but a regular file.
    struct stat target {};
    const bool exists = ::lstat(path.c_str(), &target) == 0;
    if (!exists && errno != ENOENT) return FileFailure(path);
    if (exists && !S_ISREG(target.st_mode)) {
        error_ = path + ": not a regular file";
        return false;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::random_device rng;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(rng()));
        std::string temporary = folder + "." + base + suffix + ".part";
        fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) {
            temporary_ = std::move(temporary);
            break;
        }
        if (errno != EEXIST) return FileFailure(path);
    }
    if (fd_ < 0) return FileFailure(path);
    outputFile_ = path;
    // A print file that is replaced keeps its permissions.
    if (exists && ::fchmod(fd_, target.st_mode & 07777) != 0) return FileFailure(path);
    return true;
}

void TCupsSpoolSink::DropPrintFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool TCupsSpoolSink::Open(const std::string& printer, const std::string& documentName,
                          const std::string& outputFile) {
    if (IsOpen()) Abort();
    error_.clear();
    jobId_ = 0;
    printer_ = printer;

    if (!outputFile.empty()) return OpenPrintFile(outputFile);

    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                         nullptr);
    if (!http_) {
        error_ = ServerUnreachableText();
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
        if (rc != 0 || ::rename(temporary_.c_str(), outputFile_.c_str()) != 0) {
            error_ = "Closing the print file " + outputFile_ + " failed: " + std::strerror(errno);
            DropPrintFile();
            return false;
        }
        temporary_.clear();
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
        DropPrintFile();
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

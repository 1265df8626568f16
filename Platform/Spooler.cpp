#include "Platform/Spooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/socket.h>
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

// One connection attempt to a server address: 0 when it connects, else the
// system's error. Waits at most `timeoutMs` for an answer.
int TryConnect(const http_addr_t& address, int timeoutMs) {
    const int fd =
        ::socket(address.addr.sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;
    int error = 0;
    if (::connect(fd, &address.addr, static_cast<socklen_t>(httpAddrLength(&address))) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int n;
            do n = ::poll(&p, 1, timeoutMs);
            while (n < 0 && errno == EINTR);
            socklen_t length = sizeof error;
            if (n == 0)
                error = ETIMEDOUT;
            else if (n < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    ::close(fd);
    return error;
}

// Why the server cannot be reached. CUPS loses the reason of a failed
// connect (its text is then "Host is down" or an error number of a later
// call), so the server's addresses are tried once more here and the first
// one's error is the reason. A name without an address keeps CUPS's text of
// the lookup; a server that answers now keeps `cupsText`.
std::string UnreachableReason(const char* server, const std::string& cupsText) {
    const std::string port = std::to_string(ippPort());
    http_addrlist_t* addresses = httpAddrGetList(server, AF_UNSPEC, port.c_str());
    if (!addresses) return CupsErrorText("the name has no address");
    int first = 0;
    for (http_addrlist_t* a = addresses; a; a = a->next) {
        const int error = TryConnect(a->addr, 2000);
        if (error == 0) {
            first = 0;
            break;
        }
        if (first == 0) first = error;
    }
    httpAddrFreeList(addresses);
    return first != 0 ? std::string(std::strerror(first)) : cupsText;
}

// The text for a call that found no server: which server, and why.
std::string ServerUnreachableText() {
    const std::string cupsText = CupsErrorText("no answer");  // before the lookup replaces it
    const char* server = cupsServer();
    return std::string("The print server ") + (server ? server : "") +
           " cannot be reached: " + UnreachableReason(server ? server : "", cupsText);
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

namespace {

// ".<base>.<8 hex digits>.part": the name a document for the print file <base>
// is written under.
bool IsTemporaryOf(const std::string& name, const std::string& base) {
    const std::string start = "." + base + ".", end = ".part";
    if (name.size() != start.size() + 8 + end.size() || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
        return false;
    for (size_t i = start.size(); i < start.size() + 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer holds a lock on its temporary file until the document has taken
// the print file's place. One of this user's that nobody holds was left by a
// process that ended while writing (killed, or out of power): it is removed.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryOf(name, base)) continue;
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            SameFile(held, named))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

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
    RemoveStaleTemporaries(folder, base);
    std::random_device rng;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(rng()));
        std::string temporary = folder + "." + base + suffix + ".part";
        fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0 && errno != EEXIST) return FileFailure(path);
        if (fd_ < 0) continue;
        // Another job to this print file may have taken the new file for a
        // stale one before it was locked: then it is gone, and another name is tried.
        struct stat held {}, named {};
        if (::flock(fd_, LOCK_EX) == 0 && ::fstat(fd_, &held) == 0 &&
            ::lstat(temporary.c_str(), &named) == 0 && SameFile(held, named)) {
            temporary_ = std::move(temporary);
            break;
        }
        ::close(fd_);
        fd_ = -1;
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
        // The lock stays on a second descriptor until the file has its name.
        const int lock = ::dup(fd_);
        const int rc = ::close(fd_);
        fd_ = -1;
        if (lock < 0 || rc != 0 || ::rename(temporary_.c_str(), outputFile_.c_str()) != 0) {
            error_ = "Closing the print file " + outputFile_ + " failed: " + std::strerror(errno);
            DropPrintFile();
            if (lock >= 0) ::close(lock);
            return false;
        }
        ::close(lock);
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

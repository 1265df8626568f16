#pragma once
// The print spooler: the system's printer list and raw documents on a print
// queue (CUPS), or in a print file. A document is opened, written in pieces
// and either finished or cancelled; every failure leaves a text of CUPS's or
// the system's own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct _http_s;  // libcups' connection

namespace zk350 {

struct TPrinterEntry {
    std::string Name;
    bool IsDefault = false;
};

// The installed printers in the system's order (index = position; CUPS sorts
// them by name).
std::vector<TPrinterEntry> GetPrinterList();

// Why the last GetPrinterList had no answer: the print server cannot be
// reached (with CUPS's text); empty when the server answered.
const std::string& PrintServerError();

// The printer at `index` of the list; -1 is the default printer. Throws
// std::runtime_error ("Printer index out of range", "No default printer", or
// the text of PrintServerError).
std::string PrinterNameAt(int32_t index);

// The list's spelling of `name`, matched without regard to letter case; empty
// when no printer has that name.
std::string FindPrinterNoCase(const std::string& name);

// The printer list's current selection: set when a document is opened on a
// printer; until then the default printer ("" when there is none).
void SelectPrinter(const std::string& name);
std::string SelectedPrinterName();

// While alive, GetPrinterList answers with this list instead of asking CUPS,
// and the selection starts empty; the previous list and selection come back
// when it ends.
class ScopedPrinterList {
public:
    explicit ScopedPrinterList(std::vector<TPrinterEntry> printers);
    ~ScopedPrinterList();
    ScopedPrinterList(const ScopedPrinterList&) = delete;
    ScopedPrinterList& operator=(const ScopedPrinterList&) = delete;

private:
    std::vector<TPrinterEntry> printers_;
    ScopedPrinterList* previous_;
    std::string previousSelection_;
    friend std::vector<TPrinterEntry> GetPrinterList();
};

// One raw document at a time.
class TSpoolSink {
public:
    virtual ~TSpoolSink() = default;

    // Opens a raw document named `documentName` on `printer`; with a
    // non-empty `outputFile` the bytes go to that file and the queue is not
    // contacted. The file is replaced only when the document is closed well.
    virtual bool Open(const std::string& printer, const std::string& documentName,
                      const std::string& outputFile) = 0;
    // Writes all `count` bytes, or fails: a short write is a failure.
    virtual bool Write(const void* data, size_t count) = 0;
    // Ends the document; false when the spooler refused it.
    virtual bool Close() = 0;
    // Cancels an open document: the job is cancelled; a print file keeps what it
    // held before the document was opened.
    virtual void Abort() = 0;
    virtual bool IsOpen() const = 0;

    const std::string& ErrorText() const { return error_; }

protected:
    std::string error_;
};

// The CUPS sink: a raw job on a queue, or a print file.
class TCupsSpoolSink final : public TSpoolSink {
public:
    TCupsSpoolSink() = default;
    ~TCupsSpoolSink() override;
    TCupsSpoolSink(const TCupsSpoolSink&) = delete;
    TCupsSpoolSink& operator=(const TCupsSpoolSink&) = delete;

    bool Open(const std::string& printer, const std::string& documentName,
              const std::string& outputFile) override;
    bool Write(const void* data, size_t count) override;
    bool Close() override;
    void Abort() override;
    bool IsOpen() const override { return http_ != nullptr || fd_ >= 0; }

    // The CUPS job of the open (or last) document; 0 for a print file.
    int JobId() const { return jobId_; }

private:
    bool OpenPrintFile(const std::string& path);
    bool FileFailure(const std::string& what);
    void DropPrintFile();
    void CloseConnection();

    ::_http_s* http_ = nullptr;
    int fd_ = -1;
    std::string outputFile_, temporary_;  // the print file and the file it is written to
    int jobId_ = 0;
    std::string printer_;
};

// Everything a document received, for tests.
struct TMemorySpoolRecord {
    std::string Printer, DocumentName, OutputFile;
    std::vector<uint8_t> Bytes;
    std::vector<size_t> WriteSizes;
    int Opened = 0, Closed = 0, Aborted = 0;
    // Failure injection: refuse the open, the close, or these 0-based writes.
    bool FailOpen = false;
    bool FailClose = false;
    std::vector<size_t> FailWrites;
    size_t WriteCalls = 0;
    // Called at the start of every write with its 0-based number.
    std::function<void(size_t)> OnWrite;
};

class TMemorySpoolSink final : public TSpoolSink {
public:
    explicit TMemorySpoolSink(std::shared_ptr<TMemorySpoolRecord> record =
                                  std::make_shared<TMemorySpoolRecord>())
        : record_(std::move(record)) {}

    bool Open(const std::string& printer, const std::string& documentName,
              const std::string& outputFile) override;
    bool Write(const void* data, size_t count) override;
    bool Close() override;
    void Abort() override;
    bool IsOpen() const override { return open_; }

    TMemorySpoolRecord& Record() { return *record_; }

private:
    std::shared_ptr<TMemorySpoolRecord> record_;
    bool open_ = false;
};

// Takes every byte and keeps nothing (benchmarks).
class TNullSpoolSink final : public TSpoolSink {
public:
    bool Open(const std::string&, const std::string&, const std::string&) override {
        open_ = true;
        return true;
    }
    bool Write(const void*, size_t count) override {
        BytesTaken += count;
        return open_;
    }
    bool Close() override { return std::exchange(open_, false); }
    void Abort() override { open_ = false; }
    bool IsOpen() const override { return open_; }

    uint64_t BytesTaken = 0;

private:
    bool open_ = false;
};

using SpoolSinkFactory = std::function<std::unique_ptr<TSpoolSink>()>;

// A new sink for a document: the CUPS sink, or what a test installed.
std::unique_ptr<TSpoolSink> CreateSpoolSink();

// While alive, CreateSpoolSink uses this factory.
class ScopedSpoolSinkFactory {
public:
    explicit ScopedSpoolSinkFactory(SpoolSinkFactory factory);
    ~ScopedSpoolSinkFactory();
    ScopedSpoolSinkFactory(const ScopedSpoolSinkFactory&) = delete;
    ScopedSpoolSinkFactory& operator=(const ScopedSpoolSinkFactory&) = delete;

private:
    SpoolSinkFactory factory_;
    ScopedSpoolSinkFactory* previous_;
    friend std::unique_ptr<TSpoolSink> CreateSpoolSink();
};

}  // namespace zk350

#include "Drivers/Gamut/GAMUT_TRANSFORM.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk350 {
namespace {

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void Refuse(const std::string& fileName, const std::string& why) {
    throw ELookupTableError("Lookup table file \"" + fileName + "\" " + why);
}

void ReadExactly(int fd, uint8_t* to, size_t size, const std::string& fileName) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, to + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Refuse(fileName, std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) Refuse(fileName, "ended early while being read");
        got += static_cast<size_t>(n);
    }
}

int32_t LittleEndianInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

// One grid axis: lower index, upper index and the fraction between them.
struct AxisStep {
    int i0, i1;
    double f;
};

inline AxisStep GridStep(double x) {
    if (!(x >= -1 && x <= 1)) x = x < -1 ? -1 : (x > 1 ? 1 : 0);
    const double g = 32 * x + 32;
    const int i = static_cast<int>(g);  // g >= 0: truncation toward zero
    return {i, i < 64 ? i + 1 : 64, g - i};
}

}  // namespace

std::unique_ptr<TGamutTransform> NewGamutTransform() { return std::make_unique<TGamutTransform>(); }

std::unique_ptr<TGamutTransform> LoadGamutTransform(const std::string& FileName) {
    // Non-blocking open, so a FIFO cannot stall the module before it is refused.
    FileHandle fd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) Refuse(FileName, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        Refuse(FileName, std::string("cannot be examined: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) Refuse(FileName, "is not a regular file");
    if (static_cast<uint64_t>(st.st_size) != kLutFileSize)
        Refuse(FileName, "has " + std::to_string(st.st_size) + " bytes; a lookup table has " +
                             std::to_string(kLutFileSize));

    auto t = NewGamutTransform();
    ReadExactly(fd.get(), t->Header.data(), kLutHeaderSize, FileName);
    const int32_t tag = LittleEndianInt32(t->Header.data());
    if (tag != kLutFormatTag)
        Refuse(FileName, "has the format tag " + std::to_string(tag) + "; a lookup table has " +
                             std::to_string(kLutFormatTag));
    ReadExactly(fd.get(), t->Nodes.data(), kLutNodesSize, FileName);
    t->Valid = 1;
    return t;
}

void FreeGamutTransform(std::unique_ptr<TGamutTransform>& T) { T.reset(); }

void GamutTransformLookup(const TGamutTransform& T, TLutInks& Inks, double na, double nb,
                          double nJ) {
    if (!T.Valid) {
        Inks.fill(0);
        return;
    }
    const AxisStep sa = GridStep(na), sb = GridStep(nb), sJ = GridStep(nJ);
    const int ia[2] = {sa.i0, sa.i1}, ib[2] = {sb.i0, sb.i1}, iJ[2] = {sJ.i0, sJ.i1};
    const double wa[2] = {1 - sa.f, sa.f}, wb[2] = {1 - sb.f, sb.f}, wJ[2] = {1 - sJ.f, sJ.f};

    double sum[kLutInkCount] = {};
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z) {
                const double w = wa[x] * wb[y] * wJ[z];
                const uint8_t* node = T.Nodes.data() + LutNodeOffset(ia[x], ib[y], iJ[z]);
                for (int k = 0; k < kLutInkCount; ++k) sum[k] += w * node[k];
            }
    for (int k = 0; k < kLutInkCount; ++k) {
        const double v = std::nearbyint(sum[k]);
        Inks[k] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

}  // namespace zk350

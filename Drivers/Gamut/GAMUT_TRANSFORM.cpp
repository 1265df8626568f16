/*
 * Loads a table of ink amounts into one heap block and blends the eight nodes around a colour into
 * six ink bytes. Loading marks the block valid only after the file's kind, size and tag have
 * passed, and failures leave as exceptions. A lookup turns each coordinate into a grid step,
 * gathers eight node pointers and weights, and gives them to the vector blend or the portable
 * loop, whose results must agree.
 */
#include "Drivers/Gamut/GAMUT_TRANSFORM.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "Platform/CpuFeatures.h"
#endif

#include <sys/stat.h>
#include <unistd.h>

namespace zk350 {
namespace {

// Closes its descriptor when the scope is left, also when Refuse throws; copies are deleted
// because two owners would close the same number twice.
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

// A read may deliver fewer bytes than asked for, hence the loop; 0 bytes means the file shrank
// after its size was checked.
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

// Independent of the host's byte order; unsigned shifts keep a high bit in p[3] from overflowing.
// Bytes 55, 2, 0, 0 give 55 + 2 x 256 = 567.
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
    // The negated test also catches NaN, for which both later comparisons fail and x becomes 0,
    // the middle of the grid.
    if (!(x >= -1 && x <= 1)) x = x < -1 ? -1 : (x > 1 ? 1 : 0);
    const double g = 32 * x + 32;
    const int i = static_cast<int>(g);  // g >= 0: truncation toward zero
    // x = 0.26 gives g = 40.32: nodes 40 and 41, fraction 0.32. At x = 1, g is 64 and both indices
    // stay 64 with fraction 0, so no node 65 is read.
    return {i, i < 64 ? i + 1 : 64, g - i};
}

}  // namespace

std::unique_ptr<TGamutTransform> NewGamutTransform() { return std::make_unique<TGamutTransform>(); }

std::unique_ptr<TGamutTransform> LoadGamutTransform(const std::string& FileName) {
    // Non-blocking open, so a FIFO cannot stall the module before it is refused.
    FileHandle fd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) Refuse(FileName, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat st {};
    // Examines the open descriptor, not the name, so the checks hold for the same file that is
    // read below.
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

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The weighted sum of the eight nodes, inks 0-3 and 4-5 in two vectors: per
// ink the same products added in the same order as the portable loop, and
// the rounding in the current direction without an inexact signal, as
// nearbyint does.
__attribute__((target("avx2"))) void BlendNodesAvx2(const uint8_t* const node[8], const double w[8],
                                                    TLutInks& Inks) {
    static_assert(kLutInkCount == 6);
    __m256d low = _mm256_setzero_pd();
    __m128d high = _mm_setzero_pd();
    for (int c = 0; c < 8; ++c) {
        int32_t first4;
        // Copying four bytes makes no demand on the node's alignment; bytes 6 and 7 of a node stay
        // unused.
        std::memcpy(&first4, node[c], 4);
        const __m256d inks = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(first4)));
        const __m128d last2 = _mm_setr_pd(node[c][4], node[c][5]);
        low = _mm256_add_pd(low, _mm256_mul_pd(_mm256_set1_pd(w[c]), inks));
        high = _mm_add_pd(high, _mm_mul_pd(_mm_set1_pd(w[c]), last2));
    }
    constexpr int kRound = _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC;
    alignas(32) double v[6];
    _mm256_store_pd(v, _mm256_round_pd(low, kRound));
    _mm_storeu_pd(v + 4, _mm_round_pd(high, kRound));
    for (int k = 0; k < kLutInkCount; ++k)
        Inks[k] = static_cast<uint8_t>(v[k] < 0 ? 0 : (v[k] > 255 ? 255 : v[k]));
}
#endif

}  // namespace

void GamutTransformLookup(const TGamutTransform& T, TLutInks& Inks, double na, double nb,
                          double nJ) {
    if (!T.Valid) {
        Inks.fill(0);
        return;
    }
    const AxisStep sa = GridStep(na), sb = GridStep(nb), sJ = GridStep(nJ);
    const int ia[2] = {sa.i0, sa.i1}, ib[2] = {sb.i0, sb.i1}, iJ[2] = {sJ.i0, sJ.i1};
    const double wa[2] = {1 - sa.f, sa.f}, wb[2] = {1 - sb.f, sb.f}, wJ[2] = {1 - sJ.f, sJ.f};

    const uint8_t* node[8];
    double w[8];
    // Corner c is 4x + 2y + z. The weights add up to 1: fractions 0.5, 0.5 and 0.25 give corner 0
    // the weight 0.5 x 0.5 x 0.75 = 0.1875.
    for (int x = 0, c = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z, ++c) {
                w[c] = wa[x] * wb[y] * wJ[z];
                node[c] = T.Nodes.data() + LutNodeOffset(ia[x], ib[y], iJ[z]);
            }
#if defined(__x86_64__) || defined(__i386__)
    // The AVX2 code may run only after this check, since a processor without it would stop on its
    // instructions.
    if (HasAvx2()) return BlendNodesAvx2(node, w, Inks);
#endif
    double sum[kLutInkCount] = {};
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < kLutInkCount; ++k) sum[k] += w[c] * node[c][k];
    for (int k = 0; k < kLutInkCount; ++k) {
        const double v = std::nearbyint(sum[k]);
        Inks[k] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

}  // namespace zk350

/*
 * Puts a print job into the printer's command language and passes each piece to Write as soon as
 * it is formed. StartDoc sends the job header, PrintRow sends a short header and a compressed
 * block for each plane of a row, and EndDoc sends the trailer; PrintVector does the same for
 * cutter moves. PrintRow lets the base class screen the planes first, then packs them in place at
 * the BitsPerPixel that SetInkSet derived from DotStyle.
 */
#include "Drivers/Print/TPrintEngine_Multi.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Drivers/Print/uprintcontroller.h"

namespace zk350 {

// The array sizes are exact, with no terminating zero, because sizeof gives the number of bytes
// written.
const char kJobTrailer[11] = {'\x1b', '*', 'r', 'C', '\x1b', '%', '0', 'B', 'P', 'G', ';'};
const char kCutStart[13] = {'\x1b', '%', '0', 'B', '!', 'S', 'T', '1', ';', 'S', 'P', '1', ';'};
const char kCutEnd[4] = {'\x1b', 'P', 'G', ';'};

namespace {

// Three prefix bytes, up to 11 characters for a signed 32-bit number, and the closing letter.
constexpr size_t kPlaneHeaderMax = 3 + 11 + 1;

size_t PutPlaneHeader(char* out, int32_t count, bool lastPlane) {
    out[0] = '\x1b';
    out[1] = '*';
    out[2] = 'b';
    char* end = std::to_chars(out + 3, out + kPlaneHeaderMax - 1, count).ptr;
    *end++ = lastPlane ? 'W' : 'V';
    return static_cast<size_t>(end - out);
}

// Half to even; the float is widened first, so y x 100 is exact.
long long Hundredths(float v) { return std::llrint(static_cast<double>(v) * 100.0); }

// The header reads the live block at the time it is written, not the job's copies.
TJobHeaderOptions LiveHeaderOptions() {
    return TJobHeaderOptions{PluginSettings.CutSheet != 0, PluginSettings.Passes,
                             PluginSettings.Unidirectional != 0};
}

}  // namespace

int32_t DeviceXDpi(int32_t xDpi) { return xDpi == 360 ? 360 : 720; }

std::string FormatJobHeader(int32_t xDpi, int32_t rasterWidth, int32_t rasterHeight,
                            const TJobHeaderOptions& options) {
    const bool lowRes = DeviceXDpi(xDpi) == 360;
    // A pass count outside 0..2 is sent as 1, so 3 gives *IP1.
    const int32_t passes = options.Passes >= 0 && options.Passes <= 2 ? options.Passes : 1;
    std::string h;
    h.reserve(160);
    h += "\x07" "Quarnel_PM*ID21;*TM1;*SC2,,,,";
    h += lowRes ? "360" : "720";
    h += ",;*CM7;*PR";
    h += lowRes ? "0" : "1";
    h += ";*ST0,30,1;*HM0;*LY,,";
    h += options.CutSheet ? "1" : "0";
    h += ";*CB1;*IP";
    h += std::to_string(passes);
    h += ";*DN";
    h += options.Unidirectional ? "1" : "2";
    h += ";*SL1000;*DC1;*FF0;";
    // The literal is split before E because E is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    h += "\x1b" "E" "\x1b%0A" "\x1b&a1N" "\x1b*r";
    h += std::to_string(rasterWidth);
    h += "S\x1b*r";
    h += std::to_string(rasterHeight);
    h += "T\x1b*r-6U\x1b*r1A\x1b*b2M";
    return h;
}

std::string FormatPlaneHeader(int32_t count, bool lastPlane) {
    char buf[kPlaneHeaderMax];
    return std::string(buf, PutPlaneHeader(buf, count, lastPlane));
}

bool CutterCoordinateFits(double v) {
    return std::isfinite(v) && std::fabs(v) * 100.0 <= 2147483647.0;
}

// The pen goes up only when both bits of 6 are set, and y is written before x: flags 6, x 1.5, y 2
// gives PU;PA200,150; and flags 2 gives PD200,150;. PrintVector checks the range first, since
// llrint has no defined result for a value that does not fit.
std::string FormatVector(int32_t flags, float x, float y) {
    std::string s = (flags & 6) == 6 ? "PU;PA" : "PD";
    s += std::to_string(Hundredths(y));
    s += ',';
    s += std::to_string(Hundredths(x));
    s += ';';
    return s;
}

void TPrintEngine_Multi::Create() {
    TPrintEngine_Generic::Create();
    SetGenericDefaults();
    // Comes after the defaults because it reads DotStyle.
    SetInkSet(0);
}

void TPrintEngine_Multi::SetInkSet(int32_t inkSet) {
    TPrintEngine_Generic::SetInkSet(inkSet);
    BitsPerPixel = DotStyle >= 3 && DotStyle <= 5 ? 2 : 1;
}

void TPrintEngine_Multi::StartDoc() {
    const std::string header = FormatJobHeader(XDpi, RasterWidth, RasterHeight, LiveHeaderOptions());
    Write(header.data(), header.size());
}

void TPrintEngine_Multi::PrintRow(TPlaneBuffers& planes) {
    TPrintEngine_Generic::PrintRow(planes);
    const int32_t count = planes.ChannelCount;
    char head[kPlaneHeaderMax];
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = planes.PlaneOrder[i];
        if (p < 0 || p >= count) throw std::out_of_range("Plane order names no plane");
        uint8_t* plane = planes.PlaneRows[p].data();
        // Packing overwrites the pixels, so a row must be filled again before it is sent again.
        // Both calls return the index of a last byte, hence the + 1 below; a width of 0 gives -1
        // and a block of 0 bytes.
        const int32_t n = RowOps->PackPlane(plane, planes.Width - 1, BitsPerPixel);
        const int32_t last = RowOps->PackBitsEncode(plane, planes.CompressionBuffer.data(), n);
        Write(head, PutPlaneHeader(head, last + 1, i == count - 1));
        Write(planes.CompressionBuffer.data(), static_cast<size_t>(last) + 1);
    }
}

void TPrintEngine_Multi::EndDoc() { Write(kJobTrailer, sizeof kJobTrailer); }

void TPrintEngine_Multi::StartCut() { Write(kCutStart, sizeof kCutStart); }

void TPrintEngine_Multi::EndCut() { Write(kCutEnd, sizeof kCutEnd); }

bool TPrintEngine_Multi::PrintVector(int32_t flags, float x, float y) {
    if (!CutterCoordinateFits(x) || !CutterCoordinateFits(y)) {
        char text[96];
        std::snprintf(text, sizeof text, "Cutter coordinates out of range: x = %g, y = %g",
                      static_cast<double>(x), static_cast<double>(y));
        RefuseCommand(text);
        return false;
    }
    const std::string command = FormatVector(flags, x, y);
    return Write(command.data(), command.size());
}

}  // namespace zk350

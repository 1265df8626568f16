#pragma once
// The printer's command language: a job header of text commands and raster
// escapes, PackBits-compressed raster rows, a trailer, and cutter commands in
// the vector language. Every piece is one Write, in order; nothing is held
// back between calls.

#include <cstdint>
#include <string>

#include "Drivers/Print/TPrintEngine.h"

namespace zk350 {

// The parts of the live settings block that the job header reads.
struct TJobHeaderOptions {
    bool CutSheet = false;
    int32_t Passes = 1;
    bool Unidirectional = true;
};

// The resolution that the job header gives the printer: 360 dpi when the job
// asks for it, 720 dpi for every other value.
int32_t DeviceXDpi(int32_t xDpi);

std::string FormatJobHeader(int32_t xDpi, int32_t rasterWidth, int32_t rasterHeight,
                            const TJobHeaderOptions& options);
// ESC "*b" count "V", or "W" for the last plane of a row.
std::string FormatPlaneHeader(int32_t count, bool lastPlane);
std::string FormatVector(int32_t flags, float x, float y);
// True when a cutter coordinate can be written: finite, and its hundredths a
// 32-bit number.
bool CutterCoordinateFits(double v);

extern const char kJobTrailer[11];
extern const char kCutStart[13];
extern const char kCutEnd[4];

class TPrintEngine_Multi : public TPrintEngine_Generic {
public:
    void Create() override;
    void SetInkSet(int32_t inkSet) override;
    void StartDoc() override;
    void PrintRow(TPlaneBuffers& planes) override;
    void EndDoc() override;
    void StartCut() override;
    void EndCut() override;
    bool PrintVector(int32_t flags, float x, float y) override;

protected:
    TPrintEngine_Multi() = default;
};

}  // namespace zk350

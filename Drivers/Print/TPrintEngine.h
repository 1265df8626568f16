#pragma once
// Print engines: ink planes in, the printer's data out as a raw spooler
// document. TPrintEngine holds the spooler document, the plane buffers and
// the screen angles; TPrintEngine_Generic adds ink sets, level tables,
// screening and ink splits; TPrintEngine_Multi (TPrintEngine_Multi.h) speaks
// the printer's command language.
//
// Engines are made in two steps: the constructor value-initialises every
// field, then Create() runs the class's own defaults and SetInkSet, so the
// virtual calls reach the most derived class. NewPrintEngine does both.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Drivers/Print/EngineHalftoning.h"
#include "Platform/Spooler.h"

namespace zk350 {

constexpr int32_t kMaxPlanes = 8;

// Channel flags besides the bits per pixel.
constexpr int32_t kFlagLevelsA = 8;   // screened with level table A
constexpr int32_t kFlagLevelsB = 16;  // screened with level table B
constexpr int32_t kFlagSplit = 32;    // filled by an ink split, not screened

struct TChannelScreenState {
    int32_t AccU = 0;
    int32_t AccV = 0;
    int32_t CosStep = 0;  // 16.16 fixed point
    int32_t SinStep = 0;
};

struct TPlaneBuffers {
    int32_t Width = 0;
    int32_t Direction = 1;
    int32_t Row = 0;
    int32_t ChannelCount = 0;
    std::array<int32_t, kMaxPlanes> PlaneOrder{};
    std::array<int32_t, kMaxPlanes> ChannelFlags{};
    // Width + 8 bytes each: the spare tail is read when the last byte is packed.
    std::array<std::vector<uint8_t>, kMaxPlanes> PlaneRows;
    std::array<std::vector<int32_t>, kMaxPlanes> ErrorRows;  // error diffusion only
    std::vector<uint8_t> CompressionBuffer;
    std::array<TChannelScreenState, kMaxPlanes> ChannelScreenState{};
};

// Planes, roles and splits of the ink sets the engine knows.
enum class TPlaneRole : uint8_t { None, A, B, Split };

struct TInkSplit {
    int8_t Main = -1, Second = -1, Third = -1;  // Third -1: a two-ink split
};

struct TInkSetLayout {
    int32_t Planes;
    std::array<TPlaneRole, kMaxPlanes> Roles;
    int32_t LevelFactorB;  // table B has this many times table A's levels
    std::array<TInkSplit, 2> Splits;
};

namespace inkset_detail {
using R = TPlaneRole;
constexpr R A = R::A, B = R::B, S = R::Split, o = R::None;
}  // namespace inkset_detail

inline constexpr std::array<TInkSetLayout, 6> InkSetLayouts = [] {
    using namespace inkset_detail;
    return std::array<TInkSetLayout, 6>{{
        {4, {A, A, A, A, o, o, o, o}, 1, {}},                          // CMYK
        {6, {A, A, A, A, A, A, o, o}, 1, {}},                          // CMYK_OrGr
        {6, {A, B, B, A, S, S, o, o}, 2, {{{1, 4, -1}, {2, 5, -1}}}},  // CMYK_LCLM
        {8, {A, B, B, A, A, A, S, S}, 2, {{{1, 6, -1}, {2, 7, -1}}}},  // CMYK_OrGr_LCLM
        {8, {A, B, B, A, S, S, S, S}, 3, {{{1, 4, 6}, {2, 5, 7}}}},    // CMYK_LCLM_MCMM
        {8, {A, A, A, A, A, A, A, A}, 1, {}},                          // CMYK_OrGrRB
    }};
}();

// The layout of a known ink set, or null.
const TInkSetLayout* InkSetLayout(int32_t inkSet);

struct TDocInfo {
    std::string DocumentName;
    std::string OutputFile;  // empty: the queue
    std::string Datatype = "RAW";
};

class TPrintEngine {
public:
    virtual ~TPrintEngine();
    TPrintEngine(const TPrintEngine&) = delete;
    TPrintEngine& operator=(const TPrintEngine&) = delete;

    virtual void Create();
    virtual void SetInkSet(int32_t inkSet) = 0;
    virtual void CreatePlaneBuffers(int32_t channels, int32_t bitsPerPixel, int32_t width,
                                    bool withErrorRows);
    virtual void SetupChannels() = 0;
    virtual bool OpenPrinter(int32_t queueIndex, const std::string& documentName,
                             const std::string& outputFile);
    // Ends the document; false when it was refused or, after a refused write
    // or command, cancelled instead.
    virtual bool ClosePrinter();
    // Cancels the open document (the user aborted the job).
    void AbortPrinter();
    virtual bool Write(const void* bytes, size_t count);
    virtual void StartDoc() = 0;
    virtual void PrintRow(TPlaneBuffers& planes) = 0;
    virtual void EndDoc() = 0;
    virtual void StartPage() {}
    virtual void EndPage() {}
    virtual void StartCut() {}
    virtual void EndCut() {}
    // False when the command was refused (the engine's error flag and text tell why).
    virtual bool PrintVector(int32_t /*flags*/, float /*x*/, float /*y*/) { return true; }

    void SetScreenAngles(const double angles[kMaxPlanes]);
    void FreePlaneBuffers();
    // Sets the planes to 255 over their width; planes whose bit is set in
    // `skip` are left alone (their caller writes them whole).
    void ClearPlaneBuffers(uint32_t skip = 0);
    void SetDitherMode(int32_t method);

    // The spooler's text for the last failure of OpenPrinter, Write or ClosePrinter,
    // or why the engine refused a command.
    const std::string& LastErrorText() const { return LastError; }
    // Fails the job without writing: sets the error flag and the text.
    void RefuseCommand(std::string text);
    // The document goes to this sink instead of a new one from CreateSpoolSink.
    void SetSpoolSink(std::unique_ptr<TSpoolSink> sink) { Sink = std::move(sink); }
    TSpoolSink* SpoolSink() const { return Sink.get(); }
    // The halftoning that screens, splits and packs the rows.
    void SetHalftoning(TEngineHalftoning& halftoning) { RowOps = &halftoning; }

    uint8_t DocumentOpen = 0;
    std::string DeviceName;  // the queue of the open document
    TDocInfo DocInfo;
    uint8_t ErrorFlag = 0;
    int64_t BytesWritten = 0;
    std::unique_ptr<TPlaneBuffers> Planes;
    TDitherRoutine DitherRoutine = TDitherRoutine::ScreenRow;
    int32_t DitherType = 0;
    int32_t InkSet = 0;
    int32_t Passes = 0;
    int32_t DotStyle = 0;
    int32_t Channels = 0;
    int32_t BitsPerPixel = 0;
    int32_t XDpi = 0;
    int32_t YDpi = 0;
    int32_t RasterWidth = 0;
    int32_t RasterHeight = 0;

protected:
    TPrintEngine() = default;
    int32_t LevelsA() const { return BitsPerPixel == 2 ? 3 : 1; }

    TEngineHalftoning* RowOps = &ModuleHalftoning();

private:
    std::unique_ptr<TSpoolSink> Sink;
    std::string LastError;
};

class TPrintEngine_Generic : public TPrintEngine {
public:
    void Create() override;
    void SetInkSet(int32_t inkSet) override;
    void SetupChannels() override;
    void StartDoc() override {}
    void PrintRow(TPlaneBuffers& planes) override;
    void EndDoc() override {}

protected:
    TPrintEngine_Generic() = default;
    void SetGenericDefaults();
};

// Makes an engine of class T in both steps.
template <class T>
std::unique_ptr<T> NewPrintEngine() {
    struct Made final : T {};
    std::unique_ptr<T> engine = std::make_unique<Made>();
    engine->Create();
    return engine;
}

// The class the job makes its engine of; TPrintEngine_Multi unless set otherwise.
using TPrintEngineClass = std::unique_ptr<TPrintEngine> (*)();
extern TPrintEngineClass PrintEngineClass;

}  // namespace zk350

#include "support/ModuleRecords.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

#include "Drivers/Gamut/CIECAM97.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Print/uprintUtils.h"

namespace zk350::test {
namespace {

// A grid's cells, or nothing while it has none.
using GridCells = std::optional<std::vector<TGamutCell>>;

GridCells SaveGrid(const TGamutGrid& grid) {
    if (!grid.Allocated()) return std::nullopt;
    std::vector<TGamutCell> cells;
    cells.reserve(kGbdCellCount);
    for (int h = 0; h < kGbdSegments; ++h)
        for (int e = 0; e < kGbdSegments; ++e) cells.push_back(grid.Cell(h, e));
    return cells;
}

void RestoreGrid(TGamutGrid& grid, const GridCells& cells) {
    if (!cells) {
        if (grid.Allocated()) FreeGamutCells(grid);
        return;
    }
    if (!grid.Allocated()) AllocGamutCells(grid);
    for (int h = 0; h < kGbdSegments; ++h)
        for (int e = 0; e < kGbdSegments; ++e) grid.Cell(h, e) = (*cells)[h * kGbdSegments + e];
}

}  // namespace

struct ScopedColourRecords::Saved {
    TViewingConditions sourceViewing = SourceViewing;
    TViewingConditions paperViewing = PaperViewing;
    TViewingConditions monitorViewing = MonitorViewing;
    TColorSpaceSetup sourceSpace = SourceSpace;
    TColorSpaceSetup monitorSpace = MonitorSpace;
    TTriple paperWhite = PaperWhite;
    TTriple paperBlackPoint = PaperBlackPoint;
    TTriple sourceBlackJab = SourceBlackJab;
    bool outOfGamut = OutOfGamut;
    TInkCurves inkCurves = InkCurves;
    TBlackGenTables blackGenTables = BlackGenTables;
    TGcrSettings currentGcr = CurrentGcr;
    TGMASettings currentGMA = CurrentGMA;
    bool lcMapEnabled = LCMapEnabled;
    GridCells printerGamut = SaveGrid(PrinterGamut);
    GridCells sourceGamut = SaveGrid(SourceGamut);
    GridCells mappedSourceGamut = SaveGrid(MappedSourceGamut);
    float printerBlackL = PrinterBlackL;
    float sourceBlackL = SourceBlackL;
    float mappedSourceBlackL = MappedSourceBlackL;
};

ScopedColourRecords::ScopedColourRecords() : saved_(std::make_unique<Saved>()) {}

ScopedColourRecords::~ScopedColourRecords() {
    const Saved& s = *saved_;
    SourceViewing = s.sourceViewing;
    PaperViewing = s.paperViewing;
    MonitorViewing = s.monitorViewing;
    SourceSpace = s.sourceSpace;
    MonitorSpace = s.monitorSpace;
    PaperWhite = s.paperWhite;
    PaperBlackPoint = s.paperBlackPoint;
    SourceBlackJab = s.sourceBlackJab;
    OutOfGamut = s.outOfGamut;
    InkCurves = s.inkCurves;
    BlackGenTables = s.blackGenTables;
    CurrentGcr = s.currentGcr;
    CurrentGMA = s.currentGMA;
    LCMapEnabled = s.lcMapEnabled;
    RestoreGrid(PrinterGamut, s.printerGamut);
    RestoreGrid(SourceGamut, s.sourceGamut);
    RestoreGrid(MappedSourceGamut, s.mappedSourceGamut);
    PrinterBlackL = s.printerBlackL;
    SourceBlackL = s.sourceBlackL;
    MappedSourceBlackL = s.mappedSourceBlackL;
}

struct ScopedHalftoneState::Saved {
    THalftoneState& live = Halftone();
    std::vector<int32_t> noise{std::begin(live.NoiseTable), std::end(live.NoiseTable)};
    std::vector<int32_t> clamp{std::begin(live.ClampTable), std::end(live.ClampTable)};
    TLevelTable levelA = live.LevelTableA;
    TLevelTable levelB = live.LevelTableB;
    TActiveLevels active = live.ActiveLevels;
    std::vector<uint8_t> builtin{std::begin(live.BuiltinScreen), std::end(live.BuiltinScreen)};
    int matrixSlot = -2;  // -1: the built-in screen, else the channel slot it points into
    int32_t screenWidth = live.ScreenWidth;
    int32_t screenHeight = live.ScreenHeight;
    struct Slot {
        std::optional<std::vector<uint8_t>> thresholds;
        int32_t width, height;
    };
    std::array<Slot, kMaxChannels> slots{};
    uint32_t screenU = live.ScreenU;
    uint32_t screenV = live.ScreenV;
    TNoiseRandom random = live.Random;
};

ScopedHalftoneState::ScopedHalftoneState() : saved_(std::make_unique<Saved>()) {
    Saved& s = *saved_;
    if (s.live.ScreenMatrix == s.live.BuiltinScreen) s.matrixSlot = -1;
    for (int i = 0; i < kMaxChannels; ++i) {
        const TChannelScreen& c = s.live.ChannelScreens[i];
        s.slots[i].width = c.Width;
        s.slots[i].height = c.Height;
        if (c.Thresholds) {
            s.slots[i].thresholds.emplace(c.Thresholds.get(), c.Thresholds.get() + kScreenBytes);
            if (s.live.ScreenMatrix == c.Thresholds.get()) s.matrixSlot = i;
        }
    }
}

ScopedHalftoneState::~ScopedHalftoneState() {
    const Saved& s = *saved_;
    THalftoneState& h = s.live;
    std::copy(s.noise.begin(), s.noise.end(), h.NoiseTable);
    std::copy(s.clamp.begin(), s.clamp.end(), h.ClampTable);
    h.LevelTableA = s.levelA;
    h.LevelTableB = s.levelB;
    h.ActiveLevels = s.active;
    std::copy(s.builtin.begin(), s.builtin.end(), h.BuiltinScreen);
    for (int i = 0; i < kMaxChannels; ++i) {
        TChannelScreen& c = h.ChannelScreens[i];
        c.Width = s.slots[i].width;
        c.Height = s.slots[i].height;
        c.Thresholds.reset();
        if (const auto& t = s.slots[i].thresholds) {
            c.Thresholds = std::make_unique<uint8_t[]>(kScreenBytes);
            std::copy(t->begin(), t->end(), c.Thresholds.get());
        }
    }
    // A screen the saved state pointed at elsewhere cannot be brought back;
    // the built-in one stands in.
    h.ScreenMatrix = s.matrixSlot >= 0 ? h.ChannelScreens[s.matrixSlot].Thresholds.get()
                                       : h.BuiltinScreen;
    h.ScreenWidth = s.screenWidth;
    h.ScreenHeight = s.screenHeight;
    h.ScreenU = s.screenU;
    h.ScreenV = s.screenV;
    h.Random = s.random;
}

}  // namespace zk350::test

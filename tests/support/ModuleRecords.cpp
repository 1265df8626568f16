/*
 * Takes a copy of the module's global state when a ScopedModuleRecords is built and writes it back
 * when that object is destroyed, so what a test case changes in between does not carry over to the
 * next. The state is held in three records, for colour, halftoning and settings. Each captures the
 * live values as it is constructed and has a Restore that assigns them back. State held through
 * pointers is copied by content, and the destructor drops surplus thumbnails before any record is
 * restored.
 */
#include "support/ModuleRecords.h"

#include <algorithm>
#include <functional>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Drivers/Gamut/CIECAM97.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/UCRTSET.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Dialogs/HelpIni.h"
#include "Drivers/GamutTools/GmaWindowsRecord.h"
#include "Drivers/GamutTools/SoftProofHooks.h"
#include "Drivers/Dialogs/SettingsPages.h"
#include "Platform/Paths.h"
#include "Drivers/Print/uprintUtils.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/GamutTools/GmaEditorState.h"
#include "Drivers/GamutTools/SoftProofModel.h"

namespace zk350::test {
namespace {

// A grid's cells, or nothing while it has none.
using GridCells = std::optional<std::vector<TGamutCell>>;

// Flattens the grid with h as the outer loop, so cell (h, e) lands at h * kGbdSegments + e.
// RestoreGrid relies on this order, and the two must change together.
GridCells SaveGrid(const TGamutGrid& grid) {
    // An unallocated grid has no cells to read. It is recorded as nullopt so that RestoreGrid can
    // bring back the missing allocation too.
    if (!grid.Allocated()) return std::nullopt;
    std::vector<TGamutCell> cells;
    cells.reserve(kGbdCellCount);
    for (int h = 0; h < kGbdSegments; ++h)
        for (int e = 0; e < kGbdSegments; ++e) cells.push_back(grid.Cell(h, e));
    return cells;
}

// Brings back whether the grid was allocated as well as its cells, whatever the case did to it in
// the meantime.
void RestoreGrid(TGamutGrid& grid, const GridCells& cells) {
    if (!cells) {
        if (grid.Allocated()) FreeGamutCells(grid);
        return;
    }
    // A grid that is still allocated keeps its storage and only has its cells overwritten; one
    // freed since the capture needs storage before Cell can be written.
    if (!grid.Allocated()) AllocGamutCells(grid);
    // Reads in SaveGrid's order: h = 2, e = 5 comes from index 2 * kGbdSegments + 5.
    for (int h = 0; h < kGbdSegments; ++h)
        for (int e = 0; e < kGbdSegments; ++e) grid.Cell(h, e) = (*cells)[h * kGbdSegments + e];
}

}  // namespace

// The colour engine's records.
struct ScopedModuleRecords::Colour {
    // These default initialisers are the capture itself: they run when the record is created. A
    // global added here also needs its line in Restore, or it is saved and never put back.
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
    // The grids go through SaveGrid because they may have no cells at this moment.
    GridCells printerGamut = SaveGrid(PrinterGamut);
    GridCells sourceGamut = SaveGrid(SourceGamut);
    GridCells mappedSourceGamut = SaveGrid(MappedSourceGamut);
    float printerBlackL = PrinterBlackL;
    float sourceBlackL = SourceBlackL;
    float mappedSourceBlackL = MappedSourceBlackL;
    TMonitorSettings currentMonitor = CurrentMonitor;
    std::function<void()> softProofRepaint = SoftProofPreviewRepaint;
    std::string monitorsIniName = MonitorsIniName;
    int32_t previewColorCount = PreviewColorCount;
    std::vector<TPaletteEntry> previewPalette = PreviewPalette;
    TIndexImage previewIndexImage = PreviewIndexImage;
    std::string profileFileName = ProfileFileName;
    bool profileLoaded = ProfileLoaded;
    // The transform is cloned, so changing or replacing the live one leaves the saved one intact.
    // No transform is saved as null and restored as null.
    std::unique_ptr<TGamutTransform> gamutTransform =
        CurrentGamutTransform ? std::make_unique<TGamutTransform>(*CurrentGamutTransform) : nullptr;
    TPrintCallback printCallback = PrintCallback;
    TMediaSizePair mediaSizePair = MediaSizePair;
    int64_t mainWindowHandle = MainWindowHandle;
    // The slots are listed one by one, so the list must match kGmaSlotCount. With a larger count
    // the extra entries would be default values, and Restore would copy those over the live slots.
    std::array<TGMASettings, kGmaSlotCount> gmaEditorSlots{GmaEditorSlots[0], GmaEditorSlots[1],
                                                           GmaEditorSlots[2]};
    int hotHuePoint = HotHuePoint;
    int selectedHuePoint = SelectedHuePoint;
    bool hueDragging = HueDragging;
    TGMASettings loadedGMA = LoadedGMA;
    int32_t selectedSector = SelectedSector;
    int32_t selectedHueDegrees = SelectedHueDegrees;

    void Restore() const {
        LoadedGMA = loadedGMA;
        SelectedSector = selectedSector;
        SelectedHueDegrees = selectedHueDegrees;
        SoftProofPreviewRepaint = softProofRepaint;
        SourceViewing = sourceViewing;
        PaperViewing = paperViewing;
        MonitorViewing = monitorViewing;
        SourceSpace = sourceSpace;
        MonitorSpace = monitorSpace;
        PaperWhite = paperWhite;
        PaperBlackPoint = paperBlackPoint;
        SourceBlackJab = sourceBlackJab;
        OutOfGamut = outOfGamut;
        InkCurves = inkCurves;
        BlackGenTables = blackGenTables;
        CurrentGcr = currentGcr;
        CurrentGMA = currentGMA;
        LCMapEnabled = lcMapEnabled;
        RestoreGrid(PrinterGamut, printerGamut);
        RestoreGrid(SourceGamut, sourceGamut);
        RestoreGrid(MappedSourceGamut, mappedSourceGamut);
        PrinterBlackL = printerBlackL;
        SourceBlackL = sourceBlackL;
        MappedSourceBlackL = mappedSourceBlackL;
        CurrentMonitor = currentMonitor;
        MonitorsIniName = monitorsIniName;
        PreviewColorCount = previewColorCount;
        PreviewPalette = previewPalette;
        PreviewIndexImage = previewIndexImage;
        ProfileFileName = profileFileName;
        ProfileLoaded = profileLoaded;
        // Installs a fresh clone, so the record keeps its own copy and the live pointer never
        // shares it.
        CurrentGamutTransform =
            gamutTransform ? std::make_unique<TGamutTransform>(*gamutTransform) : nullptr;
        PrintCallback = printCallback;
        MediaSizePair = mediaSizePair;
        MainWindowHandle = mainWindowHandle;
        std::copy(gmaEditorSlots.begin(), gmaEditorSlots.end(), GmaEditorSlots);
        HotHuePoint = hotHuePoint;
        SelectedHuePoint = selectedHuePoint;
        HueDragging = hueDragging;
    }
};

// The print engine's halftoning state: level tables, noise, screens and the
// screen position.
struct ScopedModuleRecords::Halftoning {
    // Must stay the first member: members are initialised in declaration order, and the
    // initialisers below read through this reference.
    THalftoneState& live = Halftone();
    std::vector<int32_t> noise{std::begin(live.NoiseTable), std::end(live.NoiseTable)};
    std::vector<int32_t> clamp{std::begin(live.ClampTable), std::end(live.ClampTable)};
    TLevelTable levelA = live.LevelTableA;
    TLevelTable levelB = live.LevelTableB;
    TActiveLevels active = live.ActiveLevels;
    std::vector<uint8_t> builtin{std::begin(live.BuiltinScreen), std::end(live.BuiltinScreen)};
    // The channel slot the screen points into; -1 the built-in one, which also
    // stands in for a screen held elsewhere.
    int matrixSlot = -1;
    int32_t screenWidth = live.ScreenWidth;
    int32_t screenHeight = live.ScreenHeight;
    struct Slot {
        // Empty when the channel had no threshold buffer, which is different from a buffer of
        // zeros.
        std::optional<std::vector<uint8_t>> thresholds;
        int32_t width = 0, height = 0;
    };
    std::array<Slot, kMaxChannels> slots{};
    uint32_t screenU = live.ScreenU;
    uint32_t screenV = live.ScreenV;
    TNoiseRandom random = live.Random;

    // Runs after the member initialisers, so matrixSlot is already -1 and changes only if a
    // channel's buffer proves to be the current screen.
    Halftoning() {
        for (int i = 0; i < kMaxChannels; ++i) {
            const TChannelScreen& c = live.ChannelScreens[i];
            slots[i].width = c.Width;
            slots[i].height = c.Height;
            // The size is recorded before this skip, so a channel without thresholds still gets
            // its width and height back.
            if (!c.Thresholds) continue;
            // Copies the full kScreenBytes whatever the channel's width and height; Restore
            // allocates the same amount.
            slots[i].thresholds.emplace(c.Thresholds.get(), c.Thresholds.get() + kScreenBytes);
            // The screen is remembered by channel index, not by address, because Restore allocates
            // new buffers. If it points into channel 1's buffer, matrixSlot becomes 1 and Restore
            // aims it at channel 1's new buffer.
            if (live.ScreenMatrix == c.Thresholds.get()) matrixSlot = i;
        }
    }

    void Restore() const {
        THalftoneState& h = live;
        std::copy(noise.begin(), noise.end(), h.NoiseTable);
        std::copy(clamp.begin(), clamp.end(), h.ClampTable);
        h.LevelTableA = levelA;
        h.LevelTableB = levelB;
        h.ActiveLevels = active;
        std::copy(builtin.begin(), builtin.end(), h.BuiltinScreen);
        for (int i = 0; i < kMaxChannels; ++i) {
            TChannelScreen& c = h.ChannelScreens[i];
            c.Width = slots[i].width;
            c.Height = slots[i].height;
            // Frees the buffer the case left, so a channel that had none ends with none.
            // ScreenMatrix may point into freed memory from here until it is reassigned after the
            // loop.
            c.Thresholds.reset();
            if (const auto& t = slots[i].thresholds) {
                c.Thresholds = std::make_unique<uint8_t[]>(kScreenBytes);
                std::copy(t->begin(), t->end(), c.Thresholds.get());
            }
        }
        // Has to follow the loop, since only then do the channels hold their final buffers.
        h.ScreenMatrix =
            matrixSlot >= 0 ? h.ChannelScreens[matrixSlot].Thresholds.get() : h.BuiltinScreen;
        h.ScreenWidth = screenWidth;
        h.ScreenHeight = screenHeight;
        h.ScreenU = screenU;
        h.ScreenV = screenV;
        h.Random = random;
        // Called last, once the matrix, its size and the screen position all hold their restored
        // values.
        h.ScreenChanged();
    }
};

// The live settings block, the settings window's loading flag and the help
// ini it chooses.
struct ScopedModuleRecords::Settings {
    TPluginSettings block = PluginSettings;
    bool loading = SettingsLoading;
    // The current name is compared with helpfile.ini in the host folder; any other name is kept as
    // read and handed back through SetHelpFileName.
    std::string helpFile = HelpFileName() == HostFolder() + "helpfile.ini" ? "" : HelpFileName();

    void Restore() const {
        PluginSettings = block;
        SettingsLoading = loading;
        SetHelpFileName(helpFile);
    }
};

// The three records are captured here in full. For the thumbnails only their number is noted, not
// their contents.
ScopedModuleRecords::ScopedModuleRecords()
    : colour_(std::make_unique<Colour>()),
      halftoning_(std::make_unique<Halftoning>()),
      settings_(std::make_unique<Settings>()),
      gmaWindowCount_(GMAWindowCount()) {}

// With 2 windows at construction and 5 now, the three beyond the first 2 are freed. Windows that
// the case itself removed are not recreated.
ScopedModuleRecords::~ScopedModuleRecords() {
    // Thumbnails a case left behind are freed, the last first.
    FreeGMAWindowsBeyond(gmaWindowCount_);
    settings_->Restore();
    halftoning_->Restore();
    colour_->Restore();
}

}  // namespace zk350::test

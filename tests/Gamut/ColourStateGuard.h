/*
 * A guard object copies the shared records in its constructor and writes them back in its
 * destructor, so it has to be created before the first change and outlive the last one. Plain
 * records are copied by assignment, the three gamut grids cell by cell through Cells and Restore.
 * A further shared record needs a member, an initialiser and a line in the destructor.
 */
#pragma once
// Saves the colour engine's module-wide records a preview test changes and puts
// them back, so the tests of a binary also pass in one shuffled process.

#include <vector>

#include "Drivers/Gamut/CIECAM97.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UCRTSET.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"

namespace zk350::test {

class ColourStateGuard {
public:
    ColourStateGuard()
        : gma_(CurrentGMA),
          lcMap_(LCMapEnabled),
          source_(SourceSpace),
          monitor_(MonitorSpace),
          sourceVC_(SourceViewing),
          paperVC_(PaperViewing),
          monitorVC_(MonitorViewing),
          paperWhite_(PaperWhite),
          paperBlack_(PaperBlackPoint),
          sourceBlackJab_(SourceBlackJab),
          display_(CurrentMonitor),
          displayFile_(MonitorsIniName),
          colorCount_(PreviewColorCount),
          palette_(PreviewPalette),
          index_(PreviewIndexImage),
          printer_(Cells(PrinterGamut)),
          sourceGamut_(Cells(SourceGamut)),
          mapped_(Cells(MappedSourceGamut)),
          printerBlack_(PrinterBlackL),
          sourceBlack_(SourceBlackL),
          mappedBlack_(MappedSourceBlackL) {}
    ~ColourStateGuard() {
        CurrentGMA = gma_;
        LCMapEnabled = lcMap_;
        SourceSpace = source_;
        MonitorSpace = monitor_;
        SourceViewing = sourceVC_;
        PaperViewing = paperVC_;
        MonitorViewing = monitorVC_;
        PaperWhite = paperWhite_;
        PaperBlackPoint = paperBlack_;
        SourceBlackJab = sourceBlackJab_;
        CurrentMonitor = display_;
        MonitorsIniName = displayFile_;
        PreviewColorCount = colorCount_;
        PreviewPalette = palette_;
        PreviewIndexImage = index_;
        Restore(PrinterGamut, printer_);
        Restore(SourceGamut, sourceGamut_);
        Restore(MappedSourceGamut, mapped_);
        PrinterBlackL = printerBlack_;
        SourceBlackL = sourceBlack_;
        MappedSourceBlackL = mappedBlack_;
    }
    // A copy would write the same saved values back a second time, at the end of its own life,
    // over whatever had been set since.
    ColourStateGuard(const ColourStateGuard&) = delete;
    ColourStateGuard& operator=(const ColourStateGuard&) = delete;

private:
    static std::vector<TGamutCell> Cells(const TGamutGrid& g) {
        std::vector<TGamutCell> cells;
        // An empty vector marks a grid that had no cells when it was saved; Restore then leaves
        // that grid as the test left it, even if it has been allocated meanwhile.
        if (!g.Allocated()) return cells;
        for (int h = 0; h < kGbdSegments; ++h)
            for (int e = 0; e < kGbdSegments; ++e) cells.push_back(g.Cell(h, e));
        return cells;
    }
    static void Restore(TGamutGrid& g, const std::vector<TGamutCell>& cells) {
        if (cells.empty() || !g.Allocated()) return;
        size_t i = 0;
        // The loops must nest as in Cells: with h outside and e inside, cell (1, 0) is at index
        // kGbdSegments.
        for (int h = 0; h < kGbdSegments; ++h)
            for (int e = 0; e < kGbdSegments; ++e) g.Cell(h, e) = cells[i++];
    }

    TGMASettings gma_;
    bool lcMap_;
    TColorSpaceSetup source_, monitor_;
    TViewingConditions sourceVC_, paperVC_, monitorVC_;
    TTriple paperWhite_, paperBlack_, sourceBlackJab_;
    TMonitorSettings display_;
    std::string displayFile_;
    int32_t colorCount_;
    std::vector<TPaletteEntry> palette_;
    TIndexImage index_;
    std::vector<TGamutCell> printer_, sourceGamut_, mapped_;
    float printerBlack_, sourceBlack_, mappedBlack_;
};

}  // namespace zk350::test

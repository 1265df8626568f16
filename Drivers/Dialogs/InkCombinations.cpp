/*
 * Turns sets of inks, held as bit masks with K in bit 0 followed by C, M, Y, O, G, R and B, into
 * entries of three amounts and a mode byte. EightInkComboMasks fixes the order of the eight-ink
 * test; the entries and the legend both follow it, so one index means the same set in all three.
 * The remaining functions read a typed mode and format an ink mixture as text.
 */
#include "Drivers/Dialogs/InkCombinations.h"

#include <QString>

#include <bit>

#include "Drivers/Dialogs/TestPrintTexts.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Platform/IniFile.h"

namespace zk350 {
namespace {

TInkEntry FullOn(int mask, int mode) {
    // Amounts fill from the first slot by the number of inks: mask 5, K and M, gives 255, 255, 0
    // with mode 5.
    const int n = std::popcount(unsigned(mask));
    return {uint8_t(n >= 1 ? 255 : 0), uint8_t(n >= 2 ? 255 : 0), uint8_t(n >= 3 ? 255 : 0),
            uint8_t(mode)};
}

}  // namespace

std::vector<TInkEntry> InkComboEntries(int inkCount) {
    std::vector<TInkEntry> entries;
    // The empty set counts too: 4 inks give 1 + 4 + 6 + 4 = 15 entries, 6 inks give 42.
    for (int m = 0; m < 1 << inkCount; ++m)
        if (std::popcount(unsigned(m)) <= 3) entries.push_back(FullOn(m, m));
    return entries;
}

std::vector<int> EightInkComboMasks() {
    std::vector<int> masks;
    for (int m = 0; m < 256; ++m)
        if (std::popcount(unsigned(m)) <= 3) masks.push_back(m);
    return masks;
}

std::vector<TInkEntry> EightInkComboEntries() {
    std::vector<TInkEntry> entries;
    for (const int m : EightInkComboMasks()) {
        // Stays 63 when no combination holds the set. Zero table entries are skipped in the
        // search, or the empty set would match them.
        int j = 63;
        for (int i = 0; i < 64; ++i)
            if ((ThreeInkCombinations[size_t(i)] & m) == m && ThreeInkCombinations[size_t(i)]) {
                j = i;
                break;
            }
        const int inks = ThreeInkCombinations[size_t(j)];
        TInkEntry e{0, 0, 0, 0};
        int slot = 0;
        // Slots follow the combination's inks in bit order, and an ink outside the set keeps its
        // slot at 0: combination 14 (C, M, Y) with set 10 (C, Y) gives 255, 0, 255.
        for (int bit = 0; bit < 8 && slot < 3; ++bit)
            if (inks >> bit & 1) e[size_t(slot++)] = m >> bit & 1 ? 255 : 0;
        e[3] = uint8_t(m & 0xC0 ? j + 64 : inks);
        entries.push_back(e);
    }
    return entries;
}

std::vector<std::string> EightInkComboLegend() {
    static const char* const kLetters[8] = {"K", "C", "M", "Y", "O", "G", "R", "B"};
    const std::vector<int> masks = EightInkComboMasks();
    const std::vector<TInkEntry> entries = EightInkComboEntries();
    std::vector<std::string> lines;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string letters;
        for (int bit = 0; bit < 8; ++bit)
            if (masks[i] >> bit & 1) letters += kLetters[bit];
        letters += "\t\t";
        const TInkEntry& e = entries[i];
        std::vector<TFormatArg> args = {int64_t(i), letters, int64_t(e[0]), int64_t(e[1]),
                                        int64_t(e[2]), int64_t(e[3])};
        if (e[3] & 64) {
            // The low six bits give back the combination's number: 69 stands for number 5.
            args.push_back(int64_t(ThreeInkCombinations[size_t(e[3] & 63)]));
            lines.push_back(FormatText("%d  %s %d,%d,%d [%d] =%d -extra", args));
        } else {
            lines.push_back(FormatText("%d  %s %d,%d,%d [%d]", args));
        }
    }
    return lines;
}

std::optional<int> InkComboMode(const std::string& answer) {
    const std::string a = QString::fromStdString(answer).toUpper().toStdString();
    if (a.empty()) return 0;
    static const int kModes[6] = {14, 7, 21, 25, 41, 35};
    // Only the first letter counts, so any answer beginning with A gives 14, which is C, M and Y.
    if (a[0] >= 'A' && a[0] <= 'F') return kModes[a[0] - 'A'];
    // Any integer passes, so the range is for the caller to check.
    if (const auto v = ParseIniInteger(a)) return *v;
    return std::nullopt;
}

std::string InkMixtureText(int ix, int iy, int iz, int im, const std::array<int, 8>& v) {
    const std::string cr = "\r", crcr = "\r\r";
    // K is amount 0 but is shown after Y, hence the index order 1, 2, 3, 0.
    return FormatText("%d,%d,%d [%d] %sC: %d%sM: %d%sY: %d%sK: %d%sO: %d%sG: %d%sR: %d%sB: %d",
                      {int64_t(ix), int64_t(iy), int64_t(iz), int64_t(im), crcr, int64_t(v[1]), cr,
                       int64_t(v[2]), cr, int64_t(v[3]), cr, int64_t(v[0]), crcr, int64_t(v[4]),
                       cr, int64_t(v[5]), cr, int64_t(v[6]), cr, int64_t(v[7])});
}

}  // namespace zk350

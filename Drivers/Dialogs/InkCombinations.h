#pragma once
// The ink-combination tests: every set of up to three inks as an ink-coded
// entry, the legend of the eight-ink test, the ink-combination answer of the
// colour patch sheets and the text of "Calc Ink Mixture".

#include <optional>
#include <string>
#include <vector>

#include "Drivers/Dialogs/TestPrintBitmaps.h"

namespace zk350 {

// Masks over black, cyan, magenta, yellow (4 inks) or also orange, green (6),
// at most three inks each, in mask order: full amounts on the named inks.
std::vector<TInkEntry> InkComboEntries(int inkCount);
// Every set of at most three of the eight inks, each through the first
// three-ink combination that holds it (the combination's number + 64 in the
// mode byte where red or blue is in the set).
std::vector<TInkEntry> EightInkComboEntries();
// The ink mask each of those entries stands for, in the same order.
std::vector<int> EightInkComboMasks();
// One legend line per entry of the eight-ink test.
std::vector<std::string> EightInkComboLegend();

// The mode byte an ink-combination answer names: A to F by its first letter
// (either case), an empty answer 0, anything else the whole answer as an
// integer; none when it is not one.
std::optional<int> InkComboMode(const std::string& answer);
inline constexpr int kHighestInkComboMode = 126;

// The text "Calc Ink Mixture" shows for an ink code and the eight amounts
// (K, C, M, Y, O, G, R, B).
std::string InkMixtureText(int ix, int iy, int iz, int im, const std::array<int, 8>& amounts);

}  // namespace zk350

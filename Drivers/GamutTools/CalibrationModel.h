#pragma once
// The figures of the monitor calibration window: scroll-bar positions from
// the display description and back, the gamma test, the steps of the plus and
// minus buttons, the monitor list of Monitors.ini and the section "Add"
// writes.

#include <string>
#include <vector>

namespace zk350 {

constexpr int kFBMin = 1, kFBMax = 100;
constexpr int kFRMin = 0, kFRMax = 50;
constexpr int kGammaMin = 1, kGammaMax = 254;
constexpr int kHighestListedMonitor = 20;

// SCFB: round(min(10 ln FB, 99)), 1 for FB of 0 or below, held to 1..100.
int FieldBrightnessPosition(double FB);
// SCFR: round(1000 FR), 0 when that has no whole number, held to 0..50.
int FlareRatioPosition(double FR);
// SCR, SCG, SCB: round(255 x 0.5^(1/gamma)) held to 1..254; a gamma with no
// position (0, not a number) gives the middle, 128.
int GammaBarPosition(double gamma);
// The gamma whose half-drive matches the level: ln 0.5 / ln(level / 255).
double GammaFromLevel(int level);
// What a bar's position writes into its edit.
double FieldBrightnessFromPosition(int position);  // e^(position / 10)
double FlareRatioFromPosition(int position);       // position / 1000

// The step of a minus button: position - 2 when the position is at least 2,
// else none (-1). Of a plus button: position + 2 when position + 3 is below
// the maximum, else none.
int MinusStep(int position);
int PlusStep(int position, int maximum);

struct TMonitorListItem {
    int Section;       // n of MON_n
    std::string Text;  // its DESC
};

// MON_0 .. MON_20 that have a description, in that order; a file that cannot
// be read gives none (and says why on standard error).
std::vector<TMonitorListItem> LoadMonitorList(const std::string& file);

// The proposal of "Add": "Untitled" + (count + 1), or the selected item's
// text when an item other than the first is selected.
std::string AddProposal(const std::vector<TMonitorListItem>& items, int selected);

struct TAddTarget {
    int Section;
    bool New;
};
// The section an answer goes to: the selected item's when the answer is its
// text exactly (and it is not the first item); else one past the highest
// listed section (0 for an empty list).
TAddTarget AddTarget(const std::vector<TMonitorListItem>& items, int selected, const std::string& answer);

}  // namespace zk350

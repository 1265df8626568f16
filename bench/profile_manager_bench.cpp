// The profile manager on a folder of 500 profiles like the sample profile
// (one lookup table shared by all): opening it (target: 300 ms or less), a
// filter click (50 ms or less) and a move of the cursor to another profile
// with its diagrams drawn (100 ms or less).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Drivers/Dialogs/Tfgetprofile.h"
#include "Drivers/Gamut/ULUT.h"
#include "Platform/MessageBox.h"

namespace zk350 {
namespace {

constexpr int kProfiles = 500;

// A file that cannot be opened gives an empty string and no error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced, and a text without it is left as it was, so a changed
    // key in the sample would silently make all the copies alike in that field.
    if (const size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
}

// host/Profiles/ with the sample's table and 500 profiles spread over a few
// printers, media, inks and output modes.
void MakeFolder(const std::string& host, const std::string& sampleFolder) {
    const std::string folder = host + "Profiles/";
    // The folder must exist before the streams below open their files, since std::ofstream creates
    // no folders.
    std::system(("mkdir -p '" + folder + "'").c_str());
    const std::string sample = ReadAll(sampleFolder + "ZK350_Sample.icc");
    std::ofstream(folder + "ZK350_Sample.LUT", std::ios::binary) << ReadAll(sampleFolder + "ZK350_Sample.LUT");
    for (int i = 0; i < kProfiles; ++i) {
        std::string text = sample;
        // The remainders spread the profiles over the categories. Profile 5 becomes printer ZK352,
        // MEDIA 5, DYE and MODE 1. The combination repeats after 84 profiles, and the odd modes
        // always go with DYE because both depend on whether i is odd.
        Replace(text, "PRN_Catagory=ZK350", "PRN_Catagory=ZK35" + std::to_string(i % 3));
        Replace(text, "MEDIA_Catagory=COATED", "MEDIA_Catagory=MEDIA " + std::to_string(i % 7));
        Replace(text, "INK_Catagory=DYE", i % 2 ? "INK_Catagory=DYE" : "INK_Catagory=PIGMENT");
        Replace(text, "Output_Catagory=NORMAL", "Output_Catagory=MODE " + std::to_string(i % 4));
        Replace(text, "Profile_Desc=ZK350 sample profile", "Profile_Desc=Profile " + std::to_string(i));
        std::ofstream(folder + "p" + std::to_string(i) + ".icc", std::ios::binary) << text;
    }
}

void BM_OpenProfileManager(benchmark::State& state) {
    ScopedMessageResponder answers;
    for (auto _ : state) {
        // The window is made and destroyed within the pass, so its teardown counts towards the
        // time too.
        Tfgetprofile window;
        window.Preselect({}, "ZK350");
        window.show();
        // Showing a window only queues part of the work; handling the events here brings the
        // painting into the measured time.
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.Profiles.Profiles.size());
    }
    FreeProfile();
}
BENCHMARK(BM_OpenProfileManager)->Unit(benchmark::kMillisecond);

void BM_FilterClick(benchmark::State& state) {
    ScopedMessageResponder answers;
    Tfgetprofile window;
    window.show();
    QApplication::processEvents();
    int entry = 0;
    for (auto _ : state) {
        // Stepping before use makes each pass choose another entry, wrapping at the end. The list
        // needs at least one entry, as its count is the divisor.
        entry = (entry + 1) % window.comboMtype->count();
        window.comboMtype->setCurrentIndex(entry);
        window.FilterClick();
    }
}
BENCHMARK(BM_FilterClick)->Unit(benchmark::kMillisecond);

void BM_TreeMoveWithDiagrams(benchmark::State& state) {
    ScopedMessageResponder answers;
    Tfgetprofile window;
    window.show();
    QApplication::processEvents();
    std::vector<QTreeWidgetItem*> leaves;
    // The iterator visits every item of the tree, at all levels; items without profile data are
    // passed over, so the loop below moves between profiles only.
    for (QTreeWidgetItemIterator it(window.TreeView1); *it; ++it)
        if (window.DataOf(*it)) leaves.push_back(*it);
    size_t next = 0;
    for (auto _ : state) {
        next = (next + 1) % leaves.size();
        window.TreeView1->setCurrentItem(leaves[next]);
        // No events are handled in this loop, so the diagrams are asked for directly; otherwise
        // the pass would measure little more than the change of selection.
        window.ShowPendingDiagrams();
    }
    FreeProfile();
}
BENCHMARK(BM_TreeMoveWithDiagrams)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350

int main(int argc, char** argv) {
    // Qt reads this when the QApplication is made, so it has to be set earlier; a platform chosen
    // by the user is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The folder and all in it are removed when root goes out of scope, so it must outlive the
    // benchmark run.
    QTemporaryDir root;
    const std::string host = root.path().toStdString() + "/";
    setenv("XDG_CONFIG_HOME", (host + "config").c_str(), 1);
    const std::string module = ZK350_MODULE_PATH;
    // The + 1 keeps the slash: /a/b/module.so gives /a/b/. A path without a slash gives an empty
    // folder, because npos + 1 is 0, and the sample is then looked for relative to the working
    // directory.
    zk350::MakeFolder(host, module.substr(0, module.rfind('/') + 1) + "Profiles/");
    setenv("ZK350_HOST_FOLDER", host.c_str(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

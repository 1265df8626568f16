// The custom-profile request: the Part 1 data file with its name (target:
// 1 ms or less), the e-mail file for a 64 KiB attachment (5 ms or less) and
// the profile maker wizard opened with 1,000 remembered entries in each list
// (200 ms or less).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "Drivers/Dialogs/ProfileRequest.h"
#include "Drivers/Dialogs/ProfileUploadMail.h"
#include "Drivers/Dialogs/ProfileWizardModel.h"
#include "Drivers/Dialogs/Tfprofilewiz.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/Shell.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// main fills this in before any benchmark runs. It ends in a slash, so file names are appended
// directly.
std::string g_root;

TPluginSettings Block() {
    TPluginSettings s;
    // Clearing comes first because it would wipe out the fields set below; it also gives the
    // padding and every field not set here a known value.
    std::memset(&s, 0, sizeof s);
    s.BlockSize = SettingsBlockSize;
    WriteShortString(s.ModuleName, ModuleNameText);
    SetPrinterDefaults(s);
    return s;
}

void BM_RequestDataFile(benchmark::State& state) {
    const TPluginSettings s = Block();
    TProfileRequest r = PrefilledRequest(s);
    // Set after the prefilling, so that this value is the one that stays.
    SetRequestField(r.BusinessName, "Harbour Signs");
    // The folder is made once, outside the loop; the passes time only the data file.
    const std::string cache = EnsurePrivateFolder(g_root + "cache/");
    for (auto _ : state) benchmark::DoNotOptimize(WriteRequestDataFile(r, s, cache));
}
BENCHMARK(BM_RequestDataFile)->Unit(benchmark::kMicrosecond);

void BM_UploadMail64KiB(benchmark::State& state) {
    const std::string attachment = g_root + "ProfileInfo_ZK35012345678.BIN";
    std::string bytes(64 << 10, '\0');
    // Since 31 is odd, the low byte runs through all 256 values before it repeats, so the
    // attachment is not one long run of equal bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    // The unnamed stream closes at the end of the statement, so the whole attachment is on disk
    // before the mail is written from it.
    std::ofstream(attachment, std::ios::binary) << bytes;
    // Requests to open an address end here and report success, so no mail program is started
    // during the run.
    ScopedUrlOpener opener([](const QUrl&) { return true; });
    std::string body;
    for (int i = 0; i < 20; ++i) body += std::string(86, 'x') + "\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            WriteProfileUploadMail("\"Corvane Corporation\"", "profiles@service.example", body, attachment));
}
BENCHMARK(BM_UploadMail64KiB)->Unit(benchmark::kMillisecond);

void BM_OpenWizardWith1000Entries(benchmark::State& state) {
    TProfileWizardStore store = TProfileWizardStore::Defaults();
    for (QStringList* list : {&store.InkMakers, &store.MediaDescs, &store.MediaMakers, &store.PrinterModels,
                              &store.InkTypes, &store.MediaTypes}) {
        // The default entries are dropped first, so each list ends up with exactly 1,000. The
        // pointers refer to the lists inside store, which is therefore changed in place.
        list->clear();
        // The number is padded to four digits, 7 becoming 0007, so the entries are distinct and of
        // equal length.
        for (int i = 0; i < 1000; ++i) *list << QString("Remembered entry %1 ").arg(i, 4, 10, QChar('0'));
    }
    // ShowProfileWizard is given only the request, so the long lists can reach it only through
    // this file; it must be saved before the loop.
    store.Save(ProfileWizardIniPath());
    ScopedMessageResponder answers;
    // The driver clicks Button2 on the wizard in place of a user, so the call can return
    // unattended.
    ScopedProfileWizardDriver driver([](Tfprofilewiz& w) { w.Button2->click(); });
    for (auto _ : state) {
        // A fresh request for each pass keeps anything the wizard writes into r from reaching the
        // next one.
        TProfileRequest r = PrefilledRequest(Block());
        benchmark::DoNotOptimize(ShowProfileWizard(r));
    }
}
BENCHMARK(BM_OpenWizardWith1000Entries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir root;
    zk350::g_root = root.path().toStdString() + "/";
    setenv("XDG_CONFIG_HOME", (zk350::g_root + "config").c_str(), 1);
    // Set after root was created: root itself lies in the usual temporary folder, and temporary
    // files made later go inside it and are removed with it.
    setenv("TMPDIR", zk350::g_root.c_str(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

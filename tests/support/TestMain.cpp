// Entry point of every test program: each process gets private configuration,
// cache and temporary folders, and a Qt application on the offscreen platform
// (a core application only when ZK350_TEST_CORE_APPLICATION is set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "support/ModuleRecords.h"
#include "support/TestEnvironment.h"

namespace {

// Every case gets folders of its own and leaves the module-wide records as
// it found them, also when many run in one process.
class IsolatedCases : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        zk350::test::FreshFolders();
        records_ = std::make_unique<zk350::test::ScopedModuleRecords>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { records_.reset(); }
    std::unique_ptr<zk350::test::ScopedModuleRecords> records_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    zk350::test::IsolateEnvironment();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    static char qtName[] = "zk350-tests";
    static char* qtArgv[] = {qtName, nullptr};
    ::testing::UnitTest::GetInstance()->listeners().Append(new IsolatedCases);
    // A child run as a host without widgets has only a core application.
    if (std::getenv("ZK350_TEST_CORE_APPLICATION")) {
        QCoreApplication app(qtArgc, qtArgv);
        return RUN_ALL_TESTS();
    }
    QApplication app(qtArgc, qtArgv);
    return RUN_ALL_TESTS();
}

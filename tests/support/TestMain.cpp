// Entry point of every test program: each process gets private configuration,
// cache and temporary folders, and a Qt application on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "support/TestEnvironment.h"

namespace {

// Every case gets folders of its own, also when many run in one process.
class FreshFoldersPerCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { zk350::test::FreshFolders(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    zk350::test::IsolateEnvironment();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    static char qtName[] = "zk350-tests";
    static char* qtArgv[] = {qtName, nullptr};
    QApplication app(qtArgc, qtArgv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersPerCase);
    return RUN_ALL_TESTS();
}

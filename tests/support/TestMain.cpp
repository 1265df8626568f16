// Entry point of every test program: each process gets private configuration,
// cache and temporary folders, and a Qt application on the offscreen platform
// (a core application only when ZK350_TEST_CORE_APPLICATION is set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    zk350::test::IsolateEnvironment();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    static char qtName[] = "zk350-tests";
    static char* qtArgv[] = {qtName, nullptr};
    // A child run as a host without widgets has only a core application.
    if (std::getenv("ZK350_TEST_CORE_APPLICATION")) {
        QCoreApplication app(qtArgc, qtArgv);
        return RUN_ALL_TESTS();
    }
    QApplication app(qtArgc, qtArgv);
    return RUN_ALL_TESTS();
}

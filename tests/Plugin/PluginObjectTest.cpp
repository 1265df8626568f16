/*
 * Checks how a plug-in library is loaded and how the debug log is written. Constructing a
 * TPluginObject attempts the load, and its fields then show how far it got; SetDatatype answers 0
 * on an object that is not valid. The loading tests also read the log to see which steps were
 * reached. The log is steered by two globals, so a test that turns it on must leave it off and
 * unnamed for the next one.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>

#include <fstream>
#include <sstream>
#include <string>

#include "Drivers/Plugin/PluginObject.h"
#include "Platform/MessageBox.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Switches the debug log on into a fresh file for one test.
struct LogToFile {
    // Set before the constructor body runs, which copies it to the global.
    std::string path = test::MakeTempFolder("log") + "debug.log";
    LogToFile() {
        DebugLogFileName = path;
        DebugLogEnabled = true;
    }
    ~LogToFile() {
        DebugLogEnabled = false;
        DebugLogFileName.clear();
    }
};

TEST(TPluginObject, TheModulesOwnInstanceLoadsNothing) {
    EXPECT_EQ(PluginObject.Handle, nullptr);
    EXPECT_FALSE(PluginObject.Valid);
    EXPECT_TRUE(PluginObject.FileName.empty());
    EXPECT_EQ(PluginObject.SetDatatype(23, "1"), 0);
    EXPECT_FALSE(DebugLogEnabled);
}

TEST(TPluginObject, EmptyOrMissingFilesLoadNothing) {
    LogToFile log;
    const std::string folder = test::MakeTempFolder("nolib");
    // The last name is one the system loader could find on its search path; a bare name is refused
    // all the same.
    for (const std::string& name : {std::string(), folder + "missing.so", folder,
                                    std::string("libQt6Core.so.6")}) {
        TPluginObject plugin(name);
        EXPECT_EQ(plugin.Handle, nullptr) << name;
        EXPECT_FALSE(plugin.Valid) << name;
        EXPECT_TRUE(plugin.FileName.empty()) << name;
        EXPECT_EQ(plugin.SetDatatype(23, ""), 0);
    }
    const std::string text = test::ReadFileText(log.path);
    EXPECT_NE(text.find(" Create Plugin: \n"), std::string::npos);
    EXPECT_NE(text.find(" Create Plugin: " + folder + "missing.so\n"), std::string::npos);
    EXPECT_EQ(text.find("LoadLib"), std::string::npos);
}

TEST(TPluginObject, ALibraryWithoutQueryPrinterIsLoadedButNotValid) {
    Dl_info info{};
    // Qt is already loaded in this process, so dladdr gives the path of a real library that lacks
    // the plug-in entry point.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &info), 0);
    const std::string library = info.dli_fname;
    LogToFile log;
    {
        // The inner block destroys the object before the log is read, so the DESTROY line is
        // already there.
        TPluginObject plugin(library);
        EXPECT_NE(plugin.Handle, nullptr);
        EXPECT_FALSE(plugin.Valid);
        EXPECT_EQ(plugin.FileName, library);
        EXPECT_EQ(plugin.Query_Printer, nullptr);
        EXPECT_EQ(plugin.SetDatatype(23, "5"), 0);
    }
    const std::string text = test::ReadFileText(log.path);
    EXPECT_NE(text.find(" LoadLib: "), std::string::npos);
    EXPECT_EQ(text.find(" Valid"), std::string::npos);
    EXPECT_NE(text.find("PI: DESTROY\n"), std::string::npos);
    EXPECT_EQ(text.find("SET DATATYPE"), std::string::npos);
}

TEST(DebugLog, AppendsLinesOnlyWhileEnabled) {
    LogToFile log;
    DebugLog("first");
    DebugLog("-");
    DebugLogEnabled = false;
    DebugLog("not written");
    DebugLogEnabled = true;
    DebugLog("last");
    // A lone "-" is written out as a rule of 49 dashes.
    EXPECT_EQ(test::ReadFileText(log.path), "first\n" + std::string(49, '-') + "\nlast\n");
    struct stat st {};
    ASSERT_EQ(stat(log.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DebugLog, TheFirstFailureSwitchesItOffAfterOneMessage) {
    ScopedMessageResponder boxes([](const MessageRequest&) { return MsgResult::Ok; });
    const std::string folder = test::MakeTempFolder("badlog");
    const std::string target = folder + "elsewhere.txt";
    const std::string link = folder + "debug.log";
    // The target does not exist yet, so a log that followed the link would create it, which the
    // access check below would notice.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    DebugLogFileName = link;  // a planted link is not followed
    DebugLogEnabled = true;
    DebugLog("one");
    // The first failure has switched the log off, so this call adds no second message.
    DebugLog("two");
    EXPECT_FALSE(DebugLogEnabled);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Unable to append to Debug Log.");
    EXPECT_NE(access(target.c_str(), F_OK), 0);
    DebugLogFileName.clear();
}

}  // namespace
}  // namespace zk350

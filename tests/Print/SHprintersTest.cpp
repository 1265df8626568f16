// Queue window and properties: the printer's CUPS page, found without regard
// to case, opened through the desktop.
#include <gtest/gtest.h>

#include <QUrl>

#include "Drivers/Print/SHprinters.h"
#include "Platform/Shell.h"
#include "Platform/Spooler.h"

namespace zk350 {
namespace {

// Opens a printer's queue or options page on the local CUPS server and checks the URL handed to
// the desktop. The given name is matched against the printer list, and the URL is built from the
// listed spelling. ScopedUrlOpener catches the URLs, so no browser starts.
class PrinterShell : public ::testing::Test {
protected:
    ScopedPrinterList printers{{{"Office_Laser", true}, {"odd name;$(x)&y", false}}};
    ScopedUrlOpener opener;
};

TEST_F(PrinterShell, OpensThePrintersPageFoundWithoutRegardToCase) {
    EXPECT_TRUE(ShowPrinterQueue("office_LASER"));
    EXPECT_TRUE(ShowPrinterProperties("OFFICE_LASER"));
    ASSERT_EQ(opener.Urls().size(), 2u);
    const QUrl& queue = opener.Urls()[0];
    EXPECT_EQ(queue.scheme(), "http");
    EXPECT_EQ(queue.host(), "localhost");
    EXPECT_EQ(queue.path(), "/printers/Office_Laser");
    EXPECT_FALSE(queue.hasQuery());
    EXPECT_EQ(opener.Urls()[1].path(), "/printers/Office_Laser");
    EXPECT_EQ(opener.Urls()[1].query(), "op=set-printer-options");
}

TEST_F(PrinterShell, TheNameIsPercentEncoded) {
    EXPECT_TRUE(ShowPrinterQueue("ODD NAME;$(x)&y"));
    ASSERT_EQ(opener.Urls().size(), 1u);
    // The encoded form is compared because path() would decode it again. The port is taken from
    // the URL itself, so the check does not depend on the CUPS setting.
    EXPECT_EQ(opener.Urls()[0].toEncoded(),
              QByteArray("http://localhost:") + QByteArray::number(opener.Urls()[0].port()) +
                  "/printers/odd%20name%3B%24%28x%29%26y");
}

TEST_F(PrinterShell, UnknownPrinterOpensNothing) {
    // A shortened name, a trailing space, an empty name and a URL: only a whole-name match counts.
    for (const char* name : {"Office", "Office_Laser ", "", "http://evil/"}) {
        EXPECT_FALSE(ShowPrinterQueue(name)) << name;
        EXPECT_FALSE(ShowPrinterProperties(name)) << name;
    }
    EXPECT_TRUE(opener.Urls().empty());
}

TEST(PrinterShellLaunch, AFailedLaunchIsReportedAsFailure) {
    ScopedPrinterList printers{{{"Office_Laser", true}}};
    // The opener records the URL and then reports failure, so the launch was tried.
    ScopedUrlOpener opener([](const QUrl&) { return false; });
    EXPECT_FALSE(ShowPrinterQueue("Office_Laser"));
    EXPECT_EQ(opener.Urls().size(), 1u);
}

}  // namespace
}  // namespace zk350

// The custom-profile request: its record, the request data file, the service's
// info file, the profile information file and the upload e-mail file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Drivers/Dialogs/ProfileRequest.h"
#include "Drivers/Dialogs/ProfileUploadMail.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Plugin/LutCache.h"
#include "Drivers/Print/printer_declarations.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/Registry.h"
#include "Platform/ShortString.h"
#include "Platform/Shell.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

using test::MakeTempFolder;
using test::ReadFileText;
using test::WriteFileText;

// Zeroing the whole block first gives padding and unset members fixed values. The tests compare
// and hash these blocks as raw bytes, so two calls with the same inkSet must match byte for byte.
// InkSet is assigned after SetPrinterDefaults so that the caller's value wins over whatever the
// defaults put there.
TPluginSettings OwnBlock(int32_t inkSet = 0) {
    TPluginSettings s;
    std::memset(&s, 0, sizeof s);
    s.BlockSize = SettingsBlockSize;
    WriteShortString(s.ModuleName, ModuleNameText);
    SetPrinterDefaults(s);
    s.InkSet = inkSet;
    return s;
}

// Built afresh on each call with the same four texts on top of the prefilled ones, so two results
// are interchangeable. The data file test relies on that when it expects a second request to land
// in the same file.
TProfileRequest FilledRequest() {
    TProfileRequest r = PrefilledRequest(OwnBlock());
    SetRequestField(r.BusinessName, "Harbour Signs");
    SetRequestField(r.Email, "print@harbour.example");
    SetRequestField(r.InkBrand, "Deep Black");
    SetRequestField(r.MediaDesc, "Vinyl - Gloss");
    return r;
}

// Turns a refusal into text that can be searched. Only TRequestFileProblem is caught; another
// exception escapes and fails the test. The fixed answer for a body that returns normally contains
// none of the expected messages, so a missing refusal fails a search, and success can be compared
// exactly.
std::string Expect(const std::function<void()>& body) {
    try {
        body();
    } catch (const TRequestFileProblem& e) {
        return e.what();
    }
    return "(no problem)";
}

// The stored form is a length byte followed by one byte per character. É becomes C9, the euro sign
// 80 and the curly quotes 93 and 94. The emoji is two UTF-16 units in a QString yet must give one
// '?', and CR and LF each become a blank, hence the two blanks in "line  break tab".
TEST(ProfileRequest, FieldsHoldWindows1252CutTo40AndReadsClampTheLength) {
    struct Case {
        QString text;
        std::string bytes;
    } cases[] = {
        {"CONDÉ WF3600", "COND\xC9 WF3600"},
        {QString::fromUtf8("5 \u20AC \u201Cink\u201D"), "5 \x80 \x93ink\x94"},
        {QString::fromUtf8("\u65E5\u672C \U0001F600"), "?? ?"},  // no code: one '?' each
        {"line\r\nbreak\ttab", "line  break tab"},
        {QString(45, 'x'), std::string(40, 'x')},
        {QString(10000, 'y'), std::string(40, 'y')},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TRequestField f;
        // Filling the field with 0x55 makes leftovers visible: the loop below demands zeros from
        // the end of the text to the end of the field. Without that clearing, an earlier, longer
        // text would change the bytes of the record and so its hash.
        std::memset(f, 0x55, sizeof f);
        SetRequestField(f, c.text);
        EXPECT_EQ(RequestField(f), c.bytes);
        EXPECT_EQ(f[0], c.bytes.size());
        for (size_t i = 1 + c.bytes.size(); i < sizeof f; ++i) EXPECT_EQ(f[i], 0) << i;
    }
    // A length byte beyond 40 (a damaged file) reads 40 characters, and the
    // last field reads nothing past the record.
    std::vector<uint8_t> bytes(sizeof(TProfileRequest) + 300, 'Z');
    // Letters 'a' mark the record and 'Z' the 300 bytes behind it, so a read that runs over shows
    // up as wrong text. A length of 250 taken at its word would still end inside the buffer.
    std::memset(bytes.data(), 'a', sizeof(TProfileRequest));
    auto* r = reinterpret_cast<TProfileRequest*>(bytes.data());
    r->MediaCode[0] = 250;
    EXPECT_EQ(RequestField(r->MediaCode), std::string(40, 'a'));
    // This field's length byte is the filler 'a', which is 97, so the text form has to clamp as
    // well.
    EXPECT_EQ(RequestFieldText(r->BusinessName).size(), 40);
}

TEST(ProfileRequest, PrefilledRequestNamesPrinterAndInkSet) {
    // The list mixes ordinary numbers with unlikely ones such as 99 and -1. Where InkSetName has
    // no text for a number, the request must carry "?" rather than an empty field, and longer
    // names are cut to the 40 characters a field holds.
    for (const int32_t inkSet : {0, 1, 3, 12, 13, 99, -1}) {
        SCOPED_TRACE(inkSet);
        const TProfileRequest r = PrefilledRequest(OwnBlock(inkSet));
        EXPECT_EQ(RequestField(r.Printer), "Quarnel_ZK350");
        EXPECT_EQ(RequestField(r.PrnType), "ZK350");
        EXPECT_EQ(RequestField(r.Resolution), "CUSTOM");
        const std::string name(InkSetName(inkSet));
        EXPECT_EQ(RequestField(r.InkSetName), name.empty() ? "?" : name.substr(0, 40));
        // Blanking the four prefilled fields in a copy must leave nothing but zeros. This catches
        // another field being filled in, and also uninitialised bytes, which would make equal
        // requests hash differently.
        TProfileRequest rest = r;
        std::memset(rest.Printer, 0, sizeof rest.Printer);
        std::memset(rest.PrnType, 0, sizeof rest.PrnType);
        std::memset(rest.Resolution, 0, sizeof rest.Resolution);
        std::memset(rest.InkSetName, 0, sizeof rest.InkSetName);
        const std::string zero(sizeof rest, '\0');
        EXPECT_EQ(std::memcmp(&rest, zero.data(), sizeof rest), 0);
    }
}

// A column is a three-character tag plus up to 40 characters of value, padded with blanks to 43,
// so a line is 86. "PM:" with its 13-character printer name takes 16 and needs 27 blanks;
// "IT:Pigment" takes 10 and needs 33.
TEST(ProfileRequest, SheetLinesAreTwoColumnsOf43) {
    TProfileRequest r = FilledRequest();
    SetRequestField(r.Contact, QString(40, 'c'));
    SetRequestField(r.InkType, "Pigment");
    const std::vector<std::string> lines = RequestSheetLines(r);
    ASSERT_EQ(lines.size(), 10u);
    for (const std::string& l : lines) EXPECT_EQ(l.size(), 86u);
    EXPECT_EQ(lines[0], std::string("PM:Quarnel_ZK350").append(27, ' ') + "IT:Pigment" +
                            std::string(33, ' '));
    EXPECT_EQ(lines[3].substr(0, 43), "CN:" + std::string(40, 'c'));  // 3 + 40, no blank
    EXPECT_EQ(lines[3].substr(43, 13), "IB:Deep Black");
    EXPECT_EQ(lines[5].substr(43), std::string(43, ' '));  // "A2:" has no right column
    EXPECT_EQ(lines[9].substr(0, 24), "EM:print@harbour.example");
    EXPECT_EQ(lines[7].substr(43, 16), "MD:Vinyl - Gloss");

    TPluginSettings s = OwnBlock();
    WriteShortString(s.ProfilePath, "/profiles/Gloss Vinyl.icc");
    // The swatch has one row more than the sheet: the profile's file name, without its folder,
    // goes in front with the resolution beside it. The sheet's rows therefore move down by one,
    // "CN:" from 3 to 4 and "A2:" from 5 to 6. These columns are not padded, so a missing right
    // side is an empty string.
    const std::vector<TRequestColumns> cols = RequestSwatchColumns(r, s);
    ASSERT_EQ(cols.size(), 11u);
    EXPECT_EQ(cols[0].Left, "BP:Gloss Vinyl.icc");
    EXPECT_EQ(cols[0].Right, "RS:CUSTOM");
    EXPECT_EQ(cols[1].Left, "PM:Quarnel_ZK350");
    EXPECT_EQ(cols[6].Left, "A2:");
    EXPECT_EQ(cols[6].Right, "");
    EXPECT_EQ(cols[4].Left, "CN:" + std::string(40, 'c'));
}

TEST(ProfileRequest, DataFileIsNamedByItsHashAndReadsBack) {
    const std::string cache = MakeTempFolder("cache");
    const TProfileRequest r = FilledRequest();
    const TPluginSettings s = OwnBlock(3);
    const std::string path = WriteRequestDataFile(r, s, cache);
    const std::string bytes = ReadFileText(path);
    // The file is the two records back to back with nothing between or after them: 861 bytes of
    // request and 2248 of settings make 3109.
    ASSERT_EQ(bytes.size(), 3109u);
    EXPECT_EQ(std::memcmp(bytes.data(), &r, 861), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 861, &s, 2248), 0);
    char name[32];
    // The name carries the hash of the full contents, seeded with 0, as eight upper-case hex
    // digits. The path is the folder and name simply joined, so the folder text must already end
    // in a slash.
    std::snprintf(name, sizeof name, "ZK350%08X.tmp", HashBytes(bytes.data(), bytes.size(), 0));
    EXPECT_EQ(path, cache + name);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Equal requests give the same file, whatever was typed before; a change another.
    TProfileRequest again = FilledRequest();
    // The first text is 33 characters and the second 13, so 20 old characters would stay behind if
    // the setter did not clear the rest of the field, and the path would differ.
    SetRequestField(again.BusinessName, "A much longer business name first");
    SetRequestField(again.BusinessName, "Harbour Signs");
    EXPECT_EQ(WriteRequestDataFile(again, s, cache), path);
    SetRequestField(again.InkCode, "K1");
    EXPECT_NE(WriteRequestDataFile(again, s, cache), path);
    TPluginSettings other = s;
    other.XDpi = s.XDpi + 360;
    EXPECT_NE(WriteRequestDataFile(r, other, cache), path);
    // Four writes leave three files: the first, the one with another InkCode and the one with
    // another XDpi. The repeated request went to the first name again.
    EXPECT_EQ(test::FolderListing(cache).size(), 3u);  // no temporary left

    const TRequestData back = ReadRequestDataFile(cache, name);
    EXPECT_EQ(std::memcmp(&back.Request, &r, sizeof r), 0);
    EXPECT_EQ(std::memcmp(&back.Settings, &s, sizeof s), 0);
}

TEST(ProfileRequest, DataFileThatCannotBeWrittenNamesTheProblemAndKeepsTheOld) {
    const std::string cache = MakeTempFolder("cache");
    EXPECT_NE(Expect([&] { WriteRequestDataFile(FilledRequest(), OwnBlock(), cache + "gone/"); })
                  .find("No such file or directory"),
              std::string::npos);
    const std::string target = cache + "ProfileInfo.BIN";
    // The old content is there to show that a failed save does not truncate or replace an existing
    // file.
    WriteFileText(target, "old");
    {
        // The 5000 bytes cannot fit under a limit of 1000, so the write fails after it has begun.
        // The inner block ends the limit's lifetime before the folder is examined.
        test::FileSizeLimit limit(1000);
        const std::string msg =
            Expect([&] { WriteProfileInformationFile(target, std::string(5000, 'x')); });
        EXPECT_NE(msg.find("Unable to write the profile information file"), std::string::npos) << msg;
        EXPECT_NE(msg.find("too large"), std::string::npos) << msg;
    }
    EXPECT_EQ(ReadFileText(target), "old");
    // The listing shows that the failed write also cleaned up its partial output.
    EXPECT_EQ(test::FolderListing(cache), std::vector<std::string>{"ProfileInfo.BIN"});
}

TEST(ProfileRequest, OnlyAnUntouchedDataFileOfThisModuleIsTaken) {
    const std::string cache = MakeTempFolder("cache");
    const std::string good = WriteRequestDataFile(FilledRequest(), OwnBlock(), cache);
    const std::string bytes = ReadFileText(good);
    // Stores content under the name that its own hash gives. A wrong size or a foreign module then
    // cannot be refused merely for a name that does not match, so those cases reach the check they
    // are meant for.
    auto place = [&](const std::string& content) {
        const std::string name = RequestDataFileName(content);
        WriteFileText(cache + name, content);
        return name;
    };
    TPluginSettings foreign = OwnBlock();
    WriteShortString(foreign.ModuleName, "Other_Printer");
    const std::string foreignName = place(RequestDataBytes(FilledRequest(), foreign));
    const std::string shortName = place(bytes.substr(0, 861));
    const std::string shortByOne = place(bytes.substr(0, 3108));
    const std::string longByOne = place(bytes + "x");
    std::string changed = bytes;
    // One bit flipped in byte 1 lies within the request part, so the size and the module name
    // remain right and only the hash in the file name disagrees.
    changed[1] ^= 1;
    WriteFileText(cache + "ZK35000000000.tmp", changed);
    ::mkdir((cache + "ZK350AAAAAAAA.tmp").c_str(), 0700);
    ::mkfifo((cache + "ZK350BBBBBBBB.tmp").c_str(), 0600);
    ::symlink(good.c_str(), (cache + "ZK350CCCCCCCC.tmp").c_str());
    WriteFileText(MakeTempFolder("elsewhere") + "x", bytes);

    const std::string g = good.substr(cache.size());
    // The problems differ by stage: the form of the name, existence, kind of file, size, hash,
    // then module. The "zk350" case keeps the right digits, so the prefix is compared with case.
    // The pipe has no writer, so a plain blocking open for reading would hang instead of failing.
    // A file one byte short reports its count, while one byte over is reported as too large.
    struct Case {
        std::string name, problem;
    } cases[] = {
        {"../../x", "names no request data file"},
        {"/etc/passwd", "names no request data file"},
        {"../elsewhere/x", "names no request data file"},
        {"zk350" + g.substr(5), "names no request data file"},
        {"", "names no request data file"},
        {"ZK350DDDDDDDD.tmp", "Unable to Locate Required File:\r" + cache + "ZK350DDDDDDDD.tmp"},
        {"ZK350AAAAAAAA.tmp", "is not a file"},
        {"ZK350BBBBBBBB.tmp", "is not a file"},
        {"ZK350CCCCCCCC.tmp", "is a link"},
        {shortName, "holds 861 bytes, not 3109"},
        {shortByOne, "holds 3108 bytes, not 3109"},
        {longByOne, "too large"},
        {"ZK35000000000.tmp", "has been changed"},
        {foreignName, "settings of another module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string msg = Expect([&] { ReadRequestDataFile(cache, c.name); });
        EXPECT_NE(msg.find(c.problem), std::string::npos) << msg;
    }
    // After the refusals the genuine file is still accepted, so the cases above did not fail for a
    // reason common to all reads.
    EXPECT_EQ(Expect([&] { ReadRequestDataFile(cache, g); }), "(no problem)");
}

TEST(ProfileRequest, Part1InfoFileNeedsTheExactCategory) {
    const std::string folder = MakeTempFolder("info");
    auto info = [&](const std::string& name, const std::string& text) {
        WriteFileText(folder + name, text);
        return folder + name;
    };
    const std::string good = info("good.ini",
                                  "[Search Info]\r\nProfile_Catagory=TRC\r\n"
                                  "[Lookup Tables]\r\nTempData=ZK35012345678.tmp\r\n");
    const TPart1Info read = ReadPart1InfoFile(good);
    EXPECT_EQ(read.DataFileName, "ZK35012345678.tmp");
    // Text is the file as it stands, CR LF included; line ends are only made uniform when the
    // information file is built.
    EXPECT_EQ(read.Text, ReadFileText(good));

    const std::string invalid = "This is not a valid Part1 file!";
    ::mkfifo((folder + "fifo").c_str(), 0600);
    // The key must be spelled "Profile_Catagory" and the value match in case. The binary case
    // passes its length, 38, because the string would otherwise end at the zero byte: 35
    // characters of acceptable text, then three control bytes. The huge case has the right
    // category too, so only its size of over 2 MiB can be the reason for refusal.
    struct Case {
        std::string path, problem;
    } cases[] = {
        {info("lower.ini", "[Search Info]\nProfile_Catagory=trc\n"), invalid},
        {info("none.ini", "[Lookup Tables]\nTempData=x\n"), invalid},
        {info("text.txt", "just some words\n"), invalid},
        {info("binary.ini", std::string("[Search Info]\nProfile_Catagory=TRC\n\0\1\2", 38)), invalid},
        {info("huge.ini", "[Search Info]\nProfile_Catagory=TRC\n" + std::string(2 << 20, ';')),
         "too large"},
        {folder, "is not a file"},
        {folder + "fifo", "is not a file"},
        {folder + "missing.ini", "Unable to Locate Required File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string msg = Expect([&] { ReadPart1InfoFile(c.path); });
        EXPECT_NE(msg.find(c.problem), std::string::npos) << msg;
    }
}

TEST(ProfileRequest, InformationFileHoldsRequestBlockAndInfoLinesEndedByCrLf) {
    const TProfileRequest r = FilledRequest();
    const TPluginSettings s = OwnBlock(1);
    // LF, CR LF and a lone CR each end one line and come out as CR LF. In the third case a, b, an
    // empty line and c give four line ends: the empty line is kept and the unfinished last line is
    // closed. Empty info adds nothing, not even a line end.
    struct Case {
        std::string info, lines;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"a\rb\r\n\r\nc", "a\r\nb\r\n\r\nc\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string bytes = ProfileInformationBytes(r, s, c.info);
        ASSERT_EQ(bytes.size(), 3109 + c.lines.size());
        EXPECT_EQ(bytes.substr(0, 3109), RequestDataBytes(r, s));
        EXPECT_EQ(bytes.substr(3109), c.lines);
    }
    EXPECT_EQ(ProfileInformationFileName("ZK350ABCDEF01.tmp"), "ProfileInfo_ZK350ABCDEF01.BIN");

    const std::string folder = MakeTempFolder("out");
    const FileChoice c = SaveToFCChoice(folder, "ProfileInfo_ZK350ABCDEF01.BIN");
    EXPECT_TRUE(c.save);
    EXPECT_TRUE(c.overwritePrompt);
    EXPECT_EQ(c.title, "Save Profile Information");
    EXPECT_EQ(c.filters, "Binary Data (*.bin)|*.BIN;*.bin");
    EXPECT_EQ(c.defaultSuffix, "bin");
    // Only the line break and the folder are refused here. Quotes are allowed in a save name, so
    // the mail writer has to escape them when it names the attachment.
    EXPECT_NE(Expect([&] { CheckProfileInformationPath(folder + "a\nb.BIN"); }).find("line break"),
              std::string::npos);
    EXPECT_NE(Expect([&] { CheckProfileInformationPath(folder); }).find("is a folder"),
              std::string::npos);
    ::mkdir((folder + "dir.BIN").c_str(), 0700);
    // The writer makes the folder check itself and does not depend on the path having been checked
    // beforehand.
    EXPECT_NE(Expect([&] { WriteProfileInformationFile(folder + "dir.BIN", "x"); })
                  .find("is a folder"),
              std::string::npos);
    EXPECT_EQ(Expect([&] { CheckProfileInformationPath(folder + "with \"quotes\".BIN"); }),
              "(no problem)");
}

// ------------------------------------------------------------ the e-mail file

// A reading of the message that knows MIME, not how the writer builds it.
struct MimePart {
    std::map<std::string, std::string> headers;  // lower-case names, unfolded values
    // Still in its transfer encoding; the tests decode it themselves.
    std::string body;
};
struct Mime {
    std::map<std::string, std::string> headers;
    std::vector<MimePart> parts;
    // Set only when the end delimiter is found with nothing, or a line end, directly after it, so
    // a message cut short stays false.
    bool closed = false;
};

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char beyond ASCII may have, hence
    // the cast. Header names are matched without regard to case.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Headers up to the first empty line; lines end in CR LF, folded lines start
// with a blank or a tab.
std::map<std::string, std::string> Headers(const std::string& text, size_t& pos) {
    std::map<std::string, std::string> h;
    std::string last;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        // With no further line end, end is npos and the huge count makes substr take the rest of
        // the text.
        const std::string line = text.substr(pos, end - pos);
        pos = end == std::string::npos ? text.size() : end + 2;
        // pos has already moved past the empty line, so the caller finds it at the first byte of
        // the body.
        if (line.empty()) break;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        if (line[0] == ' ' || line[0] == '\t') {
            // A folded line continues the header before it; its leading blank or tab becomes a
            // single blank.
            h[last] += " " + line.substr(1);
            continue;
        }
        const size_t colon = line.find(':');
        EXPECT_NE(colon, std::string::npos) << line;
        last = Lower(line.substr(0, colon));
        EXPECT_EQ(h.count(last), 0u) << "header twice: " << last;
        size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        h[last] = line.substr(v);
    }
    return h;
}

// Reads a quoted parameter up to the first quote that has no backslash before it; a backslash is
// dropped and the character after it kept. A parameter that is absent, or written in another form
// such as filename*=, gives an empty string.
std::string Param(const std::string& value, const std::string& name) {
    const size_t at = value.find(name + "=\"");
    if (at == std::string::npos) return {};
    std::string out;
    for (size_t i = at + name.size() + 2; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\') ++i;
        out += value[i];
    }
    return out;
}

Mime ParseMime(const std::string& text) {
    Mime m;
    size_t pos = 0;
    m.headers = Headers(text, pos);
    const std::string boundary = Param(m.headers["content-type"], "boundary");
    EXPECT_FALSE(boundary.empty());
    // In MIME the line end before a delimiter belongs to the delimiter, not to the part. Including
    // it here keeps it out of the body.
    const std::string delimiter = "\r\n--" + boundary;
    // The preamble runs to the first delimiter line.
    size_t at = text.find("--" + boundary, pos);
    while (at != std::string::npos) {
        size_t start = at + 2 + boundary.size();
        if (text.compare(start, 2, "--") == 0) {
            m.closed = start + 2 == text.size() || text.compare(start + 2, 2, "\r\n") == 0;
            break;
        }
        EXPECT_EQ(text.compare(start, 2, "\r\n"), 0);
        start += 2;
        MimePart part;
        part.headers = Headers(text, start);
        // If no delimiter follows, the part takes the rest of the text and the loop ends with
        // closed still false. Otherwise at skips the CR LF, so that it points at the two dashes as
        // it did on the first round.
        const size_t next = text.find(delimiter, start);
        part.body = text.substr(start, next - start);
        m.parts.push_back(part);
        at = next == std::string::npos ? next : next + 2;
    }
    return m;
}

std::string DecodeQuotedPrintable(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An equals sign at a line end is a soft break that exists only in the encoded form, so it
        // yields nothing. Otherwise two hex digits follow, as in =E9, and the loop's own step
        // makes three characters consumed in both cases.
        if (s[i] == '=' && s.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
        } else if (s[i] == '=') {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct MailFixture : ::testing::Test {
    void SetUp() override {
        folder = MakeTempFolder("mail");
        attachment = folder + "ProfileInfo_ZK350ABCDEF01.BIN";
        content = std::string(3109, '\0') + "[Search Info]\r\nProfile_Catagory=TRC\r\n";
        // As 7 is odd, i * 7 runs through all 256 byte values before repeating, so the attachment
        // has zeros, line ends and high bytes that a text-mode copy would damage.
        for (size_t i = 0; i < 3109; ++i) content[i] = static_cast<char>(i * 7);
        WriteFileText(attachment, content);
    }
    std::string folder, attachment, content;
};

TEST_F(MailFixture, MessageHasTheTextAndTheFileAsTwoParts) {
    // Stands in for the desktop's mail program, answers that the message was taken and records the
    // address it was given.
    ScopedUrlOpener opener([](const QUrl&) { return true; });
    const std::string body = "Vestrel Custom Profile Sheet2: x.BIN\r\nPM:Quarnel_ZK350   \r\n";
    const std::string path =
        WriteProfileUploadMail("\"Corvane Corporation\"", "profiles@service.example", body, attachment);
    EXPECT_EQ(path, ProfileUploadMailFolder() + "mimedata.eml");
    ASSERT_EQ(opener.Urls().size(), 1u);
    EXPECT_EQ(opener.Urls()[0].toLocalFile().toStdString(), path);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string text = ReadFileText(path);
    const Mime m = ParseMime(text);
    EXPECT_EQ(m.headers.count("from"), 0u);  // the mail program puts in the user's own
    EXPECT_EQ(m.headers.count("x-mimeole"), 0u);
    EXPECT_EQ(m.headers.at("to"), "<profiles@service.example>");
    EXPECT_EQ(m.headers.at("subject"), "Profile Upload \"Corvane Corporation\"");
    EXPECT_EQ(m.headers.at("mime-version"), "1.0");
    EXPECT_EQ(m.headers.at("x-unsent"), "1");
    EXPECT_TRUE(m.closed);
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[0].headers.at("content-type"), "text/plain; charset=\"iso-8859-1\"");
    EXPECT_EQ(m.parts[0].headers.at("content-transfer-encoding"), "7bit");
    // The body, then two line ends before the next delimiter line.
    EXPECT_EQ(m.parts[0].body, body + "\r\n");
    const MimePart& file = m.parts[1];
    EXPECT_EQ(file.headers.at("content-transfer-encoding"), "base64");
    EXPECT_EQ(Param(file.headers.at("content-type"), "name"), "ProfileInfo_ZK350ABCDEF01.BIN");
    EXPECT_EQ(Param(file.headers.at("content-disposition"), "filename"),
              "ProfileInfo_ZK350ABCDEF01.BIN");
    // Qt's decoder skips the line ends inside the encoded text by default.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(file.body)).toStdString(), content);
    // 45 bytes a line of 60 characters; ceil(n / 45) lines.
    size_t lines = 0;
    for (size_t p = 0; p < file.body.size(); ++lines) {
        const size_t e = file.body.find("\r\n", p);
        ASSERT_NE(e, std::string::npos);
        // The last line may be shorter and is exempt. Here 3109 + 37 bytes are 3146: 69 full lines
        // carry 3105, and the remaining 41 bytes make a line of 56 characters, 70 lines in all.
        if (p + 60 < file.body.size() - 2) EXPECT_EQ(e - p, 60u);
        p = e + 2;
    }
    EXPECT_EQ(lines, (content.size() + 44) / 45);
}

TEST_F(MailFixture, AttachmentLinesAndRepeatedCalls) {
    ScopedUrlOpener opener([](const QUrl&) { return true; });
    // The edges of a 45-byte line: no bytes give no line at all, 45 fill one line exactly and,
    // being divisible by 3, need no '=' padding, and 46 push a single byte onto a second line.
    for (const size_t n : {size_t{0}, size_t{45}, size_t{46}}) {
        SCOPED_TRACE(n);
        WriteFileText(attachment, std::string(n, 'k'));
        WriteProfileUploadMail("x", "a@b.example", "", attachment);
        const Mime m = ParseMime(ReadFileText(ProfileUploadMailFolder() + "mimedata.eml"));
        ASSERT_EQ(m.parts.size(), 2u);
        const std::string& b = m.parts[1].body;
        if (n == 0) EXPECT_EQ(b, "");
        if (n == 45) EXPECT_EQ(b, QByteArray(45, 'k').toBase64().toStdString() + "\r\n");
        if (n == 45) EXPECT_EQ(b.find('='), std::string::npos);
        if (n == 46) EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 2);
    }
    // Only the last message is left, and nothing else.
    EXPECT_EQ(test::FolderListing(ProfileUploadMailFolder()),
              std::vector<std::string>{"mimedata.eml"});
}

TEST_F(MailFixture, NothingFromOutsideBreaksAHeader) {
    ScopedUrlOpener opener([](const QUrl&) { return true; });
    // A save name with quotes, a name beyond ASCII, a body beyond ASCII.
    const std::string quoted = folder + "my \"best\" \\ sheet.BIN";
    WriteFileText(quoted, "abc");
    // The line break is removed, not replaced, so the text behind it stays inside the subject as
    // "CorvaneBcc: x@y" and cannot start a header of its own.
    WriteProfileUploadMail("\"Corvane\r\nBcc: x@y\"", "a@b.example", "plain", quoted);
    Mime m = ParseMime(ReadFileText(ProfileUploadMailFolder() + "mimedata.eml"));
    EXPECT_EQ(m.headers.count("bcc"), 0u);
    EXPECT_EQ(m.headers.at("subject"), "Profile Upload \"CorvaneBcc: x@y\"");
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(Param(m.parts[1].headers.at("content-disposition"), "filename"),
              "my \"best\" \\ sheet.BIN");

    const std::string accented = folder + "Condé.BIN";
    WriteFileText(accented, "abc");
    // Each piece calls for a different part of the encoding: a byte beyond ASCII, a literal '=',
    // blanks before a line end, and a line of 93 characters that must be broken.
    const std::string body = "MD:Caf\xE9 Vinyl = 1   \r\nIB:" + std::string(90, 'z') + "\r\n";
    WriteProfileUploadMail("x", "a@b.example", body, accented);
    m = ParseMime(ReadFileText(ProfileUploadMailFolder() + "mimedata.eml"));
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[0].headers.at("content-type"), "text/plain; charset=\"windows-1252\"");
    EXPECT_EQ(m.parts[0].headers.at("content-transfer-encoding"), "quoted-printable");
    std::string qp = m.parts[0].body;
    for (size_t p = 0; p < qp.size();) {
        const size_t e = qp.find("\r\n", p);
        // The limit of 76 counts the '=' of a soft break but not the CR LF. On an empty line the
        // next check looks at the line feed before it, which passes.
        EXPECT_LE(e - p, 76u);
        EXPECT_NE(qp[e - 1], ' ');  // a blank before a line end is coded
        p = e + 2;
    }
    EXPECT_EQ(DecodeQuotedPrintable(qp), body + "\r\n");
    // A name beyond ASCII uses the extended parameter form, where é is its two UTF-8 bytes, C3 and
    // A9, as percent codes, so the header itself stays ASCII.
    EXPECT_EQ(m.parts[1].headers.at("content-disposition"),
              "attachment; filename*=UTF-8''Cond%C3%A9.BIN");

    // The writer puts the angle brackets round the recipient itself, so an address that brings its
    // own is refused, as are blanks and line breaks. The attachment exists, which leaves the
    // address as the only cause.
    for (const std::string bad : {"", "no-at-sign", "a@b.example>\r\nBcc: c@d", "x y@z", "<a@b>"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(Expect([&] { WriteProfileUploadMail("x", bad, "", quoted); })
                      .find("not a plain address"),
                  std::string::npos);
    }
}

TEST_F(MailFixture, FolderLinkAndFailures) {
    // A temporary folder open to others is not used: the private one is.
    const std::string shared = MakeTempFolder("shared");
    ::chmod(shared.c_str(), 0777);
    WritePathSetting("TempDir", shared);
    // The setting itself is still honoured by GetTempDir; only the choice of the mail folder looks
    // at the permissions. It is made afresh on each call, so the same folder is accepted once its
    // mode is 0700.
    ASSERT_EQ(GetTempDir(), shared);
    EXPECT_NE(ProfileUploadMailFolder(), shared);
    ::chmod(shared.c_str(), 0700);
    EXPECT_EQ(ProfileUploadMailFolder(), shared);

    // A link planted at the message's name is replaced, its target untouched.
    const std::string target = folder + "target";
    WriteFileText(target, "keep");
    ::symlink(target.c_str(), (shared + "mimedata.eml").c_str());
    // Must be in place before the message is written, because the box appears during that call
    // when the opener answers false.
    ScopedMessageResponder answers;
    {
        ScopedUrlOpener nobody([](const QUrl&) { return false; });
        WriteProfileUploadMail("x", "profiles@service.example", "", attachment);
    }
    EXPECT_EQ(ReadFileText(target), "keep");
    struct stat st {};
    // lstat looks at the name itself. stat would follow a link and report its target as a regular
    // file, hiding a link that was still there.
    ASSERT_EQ(::lstat((shared + "mimedata.eml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Nothing took it: the box names the file and the recipient.
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_NE(answers.Messages()[0].text.find(shared + "mimedata.eml"), std::string::npos);
    EXPECT_NE(answers.Messages()[0].text.find("profiles@service.example"), std::string::npos);

    // A missing attachment writes nothing.
    ::unlink((shared + "mimedata.eml").c_str());
    // The earlier message was removed first, so the empty folder below proves that the failed call
    // left neither a message nor a partial file.
    EXPECT_NE(Expect([&] { WriteProfileUploadMail("x", "a@b.example", "", folder + "gone.BIN"); })
                  .find("Unable to Locate Required File"),
              std::string::npos);
    EXPECT_TRUE(test::FolderListing(shared).empty());
}

}  // namespace
}  // namespace zk350

/*
 * Carries a custom-profile request from the form to the file sent to the profile service. A
 * request and its settings block are packed into one byte string and written to a data file named
 * by the hash of those bytes. Later the service's info file is read for the name of that data
 * file, which is loaded again only if its name, size, hash and module agree. Both then go into the
 * profile information file, binary part first and text after it. All reading and writing passes
 * through two helpers that turn system errors into TRequestFileProblem, and no state is kept
 * between calls.
 */
#include "Drivers/Dialogs/ProfileRequest.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Drivers/Plugin/LutCache.h"
#include "Drivers/Print/printer_declarations.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/AnsiText.h"
#include "Platform/IniFile.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// Larger than any info file the service sends; a larger one is not read.
constexpr size_t kMaxInfoFileSize = 1 << 20;

std::string SystemText(int error) { return std::strerror(error); }

// A path ending in '/' gives an empty name, which CheckProfileInformationPath relies on to
// recognise a folder.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Label + field, cut to 43 characters and padded with blanks to 43.
std::string Column(const char* label, const TRequestField& field) {
    // The sheet labels have three characters, so a full field of 40 fills the column exactly (3 +
    // 40 = 43) and a short one is padded, which keeps the right column aligned.
    std::string c = std::string(label) + RequestField(field);
    c.resize(43, ' ');
    return c;
}

std::string Unpadded(const char* label, const TRequestField& field) {
    std::string c = std::string(label) + RequestField(field);
    if (c.size() > 43) c.resize(43);
    return c;
}

// One printed row: a label and a field accessor for each side. A null right accessor marks a row
// with nothing on the right, so callers must test it before calling.
struct TColumnPair {
    const char* leftLabel;
    const uint8_t* (*left)(const TProfileRequest&);
    const char* rightLabel;
    const uint8_t* (*right)(const TProfileRequest&);
};

// Lambdas without captures convert to plain function pointers, so the table needs no objects
// behind it. The field array decays to a pointer to its length byte.
#define ZK350_FIELD(name) [](const TProfileRequest& r) -> const uint8_t* { return r.name; }
// Both the padded sheet and the swatch sheet take their rows from here, so a change of order or
// label shows in both. Resolution and InkSetName are not in the table; the swatch sheet adds
// Resolution itself.
const TColumnPair kSheetColumns[10] = {
    {"PM:", ZK350_FIELD(Printer), "IT:", ZK350_FIELD(InkType)},
    {"PT:", ZK350_FIELD(PrnType), "MT:", ZK350_FIELD(MediaType)},
    {"BN:", ZK350_FIELD(BusinessName), "IM:", ZK350_FIELD(InkMaker)},
    {"CN:", ZK350_FIELD(Contact), "IB:", ZK350_FIELD(InkBrand)},
    {"A1:", ZK350_FIELD(Address1), "IC:", ZK350_FIELD(InkCode)},
    {"A2:", ZK350_FIELD(Address2), nullptr, nullptr},
    {"CY:", ZK350_FIELD(CityZip), "MM:", ZK350_FIELD(MediaMaker)},
    {"PH:", ZK350_FIELD(Phone), "MD:", ZK350_FIELD(MediaDesc)},
    {"FX:", ZK350_FIELD(Fax), "MB:", ZK350_FIELD(MediaBrand)},
    {"EM:", ZK350_FIELD(Email), "MC:", ZK350_FIELD(MediaCode)},
};
#undef ZK350_FIELD

// Restores the array type lost in the accessors. The pointer must be the first byte of a whole
// 41-byte field, as it is for every accessor in the table.
const TRequestField& AsField(const uint8_t* p) {
    return *reinterpret_cast<const TRequestField*>(p);
}

}  // namespace

void WriteRequestFile(const std::string& path, std::string_view bytes, const char* what) {
    // The temporary file has to be in the target's folder, because rename cannot move a file
    // across file systems.
    std::string temp = FolderOf(path) + ".zk350-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw TRequestFileProblem("Unable to write the " + std::string(what) + " " + path + ":\r" +
                                  SystemText(errno));
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal may interrupt the write before anything is stored; the same range is then
            // tried again. A short write just advances `done`, and the loop sends the rest.
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only on close, so its result counts too, but an
    // earlier error is kept as the real cause. The rename below happens only when everything
    // succeeded.
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        throw TRequestFileProblem("Unable to write the " + std::string(what) + " " + path + ":\r" +
                                  SystemText(error));
    }
}

std::string ReadRequestFile(const std::string& path, size_t limit, bool follow, const char* what) {
    // O_NONBLOCK lets the open of a FIFO return at once, so that the file type check can refuse
    // it. O_NOFOLLOW makes a link as the last path component fail with ELOOP.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // Saved first, since building the message strings could change errno.
        const int e = errno;
        if (e == ENOENT) throw TRequestFileProblem("Unable to Locate Required File:\r" + path);
        if (e == ELOOP)
            throw TRequestFileProblem(path + "\ris a link, not the " + std::string(what) + ".");
        throw TRequestFileProblem("Unable to read " + path + ":\r" + SystemText(e));
    }
    struct stat st {};
    std::string bytes;
    try {
        // Type and size are taken from the open descriptor, not the path, so they belong to the
        // very file that is read even if the path is replaced meanwhile.
        if (::fstat(fd, &st) != 0)
            throw TRequestFileProblem("Unable to read " + path + ":\r" + SystemText(errno));
        if (!S_ISREG(st.st_mode))
            throw TRequestFileProblem(path + "\ris not a file.");
        // Checked before the buffer is sized, so an oversized file costs no memory.
        if (static_cast<uint64_t>(st.st_size) > limit)
            throw TRequestFileProblem(path + "\ris too large to be the " + std::string(what) + ".");
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                throw TRequestFileProblem("Unable to read " + path + ":\r" + SystemText(errno));
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        // If the file shrank after fstat, the read ends early and only the bytes really read are
        // returned. Callers that need an exact size must check it, as ReadRequestDataFile does.
        bytes.resize(done);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return bytes;
}

std::string RequestField(const TRequestField& field) {
    return ReadShortString(field, RequestFieldLength);
}

QString RequestFieldText(const TRequestField& field) { return FromCp1252(RequestField(field)); }

std::string RequestFieldBytes(const QString& text) {
    // A character outside the basic plane takes two UTF-16 units, so 80 units always hold at least
    // 40 characters. Cutting here spares converting a huge pasted text; the exact cut to 40 bytes
    // follows below.
    std::string bytes = ToCp1252(text.left(static_cast<qsizetype>(RequestFieldLength) * 2));
    for (char& c : bytes)
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = ' ';
    if (bytes.size() > RequestFieldLength) bytes.resize(RequestFieldLength);
    return bytes;
}

void SetRequestField(TRequestField& field, const QString& text) {
    SetRequestFieldBytes(field, RequestFieldBytes(text));
}

void SetRequestFieldBytes(TRequestField& field, std::string_view bytes) {
    WriteShortString(field, RequestFieldLength, bytes.substr(0, RequestFieldLength));
}

TProfileRequest PrefilledRequest(const TPluginSettings& settings) {
    TProfileRequest r;
    // The zeroed bytes leave the other fields empty and make the record's content fully defined,
    // which matters because the data file's name is a hash of every byte.
    std::memset(&r, 0, sizeof r);
    SetRequestFieldBytes(r.Printer, "Quarnel_ZK350");
    SetRequestFieldBytes(r.PrnType, "ZK350");
    SetRequestFieldBytes(r.Resolution, "CUSTOM");
    const std::string_view name = InkSetName(settings.InkSet);
    SetRequestFieldBytes(r.InkSetName, name.empty() ? std::string_view("?") : name);
    return r;
}

std::vector<std::string> RequestSheetLines(const TProfileRequest& request) {
    std::vector<std::string> lines;
    for (const TColumnPair& p : kSheetColumns) {
        std::string line = Column(p.leftLabel, AsField(p.left(request)));
        // A row without a right side still gets 43 blanks, so each line is 86 characters long.
        line += p.right ? Column(p.rightLabel, AsField(p.right(request))) : std::string(43, ' ');
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<TRequestColumns> RequestSwatchColumns(const TProfileRequest& request,
                                                  const TPluginSettings& settings) {
    std::vector<TRequestColumns> lines;
    // This extra line comes before the table's ten, giving eleven in all. The profile's file name
    // is not cut to the column width, unlike the fields.
    lines.push_back({"BP:" + BaseName(ReadShortString(settings.ProfilePath)),
                     Unpadded("RS:", request.Resolution)});
    for (const TColumnPair& p : kSheetColumns)
        lines.push_back({Unpadded(p.leftLabel, AsField(p.left(request))),
                         p.right ? Unpadded(p.rightLabel, AsField(p.right(request))) : ""});
    return lines;
}

std::string RequestDataBytes(const TProfileRequest& request, const TPluginSettings& settings) {
    // The request fills bytes 0 to 860 and the settings start at 861; ReadRequestDataFile splits
    // the bytes at the same place.
    std::string bytes(RequestDataFileSize, '\0');
    std::memcpy(bytes.data(), &request, sizeof request);
    std::memcpy(bytes.data() + sizeof request, &settings, sizeof settings);
    return bytes;
}

std::string RequestDataFileName(std::string_view bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "ZK350%08X.tmp", HashBytes(bytes.data(), bytes.size(), 0));
    return name;
}

bool IsRequestDataFileName(std::string_view name) {
    // 5 characters of prefix, 8 digits and 4 of extension make 17. Lower-case digits are refused
    // because the name is always written with upper-case ones.
    if (name.size() != 17 || name.substr(0, 5) != "ZK350" || name.substr(13) != ".tmp")
        return false;
    return std::all_of(name.begin() + 5, name.begin() + 13,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string WriteRequestDataFile(const TProfileRequest& request, const TPluginSettings& settings,
                                 const std::string& cacheFolder) {
    const std::string bytes = RequestDataBytes(request, settings);
    // The folder is joined without a separator, so `cacheFolder` must end in '/'; the same holds
    // for ReadRequestDataFile.
    const std::string path = cacheFolder + RequestDataFileName(bytes);
    WriteRequestFile(path, bytes, "request data file");
    return path;
}

TPart1Info ReadPart1InfoFile(const std::string& path) {
    TPart1Info info;
    info.Text = ReadRequestFile(path, kMaxInfoFileSize, true, "Part1 file");
    if (info.Text.find('\0') != std::string::npos)
        throw TRequestFileProblem("This is not a valid Part1 file!");
    std::string category, data;
    try {
        const TBigIniFile ini(path);
        category = ini.ReadString("Search Info", "Profile_Catagory", "");
        data = ini.ReadString("Lookup Tables", "TempData", "");
    } catch (const std::exception&) {
        throw TRequestFileProblem("This is not a valid Part1 file!");
    }
    // A missing key reads as an empty string and fails here too. A missing TempData is not an
    // error at this point; the empty name is refused later by ReadRequestDataFile.
    if (category != "TRC") throw TRequestFileProblem("This is not a valid Part1 file!");
    info.DataFileName = data;
    return info;
}

TRequestData ReadRequestDataFile(const std::string& cacheFolder, const std::string& name) {
    // The name comes from a file the user picked. The fixed form leaves no room for '/' or "..",
    // so the path below cannot leave the cache folder.
    if (!IsRequestDataFileName(name))
        throw TRequestFileProblem("The Part1 file names no request data file of this module:\r" +
                                  name);
    const std::string path = cacheFolder + name;
    const std::string bytes =
        ReadRequestFile(path, RequestDataFileSize, false, "request data file");
    // Larger files were already refused by the limit, so this catches the shorter ones.
    if (bytes.size() != RequestDataFileSize)
        throw TRequestFileProblem(path + "\ris not a request data file: it holds " +
                                  std::to_string(bytes.size()) + " bytes, not " +
                                  std::to_string(RequestDataFileSize) + ".");
    // The name is the hash of the content, so recomputing it detects altered bytes without a
    // stored checksum.
    if (RequestDataFileName(bytes) != name)
        throw TRequestFileProblem(path + "\rhas been changed since it was written.");
    TRequestData data;
    std::memcpy(&data.Request, bytes.data(), sizeof data.Request);
    std::memcpy(&data.Settings, bytes.data() + sizeof data.Request, sizeof data.Settings);
    if (!HasOwnModuleName(data.Settings))
        throw TRequestFileProblem(path + "\rholds the settings of another module.");
    return data;
}

std::string ProfileInformationBytes(const TProfileRequest& request,
                                    const TPluginSettings& settings, std::string_view infoText) {
    std::string bytes = RequestDataBytes(request, settings);
    bytes.reserve(bytes.size() + infoText.size() + infoText.size() / 16 + 2);
    size_t i = 0;
    while (i < infoText.size()) {
        const size_t end = infoText.find_first_of("\r\n", i);
        if (end == std::string_view::npos) {
            bytes.append(infoText.substr(i));
            bytes += "\r\n";
            break;
        }
        bytes.append(infoText.substr(i, end - i));
        bytes += "\r\n";
        // CR LF counts as one line end, a lone CR or LF as one each, so blank lines survive:
        // "a\n\nb" becomes "a\r\n\r\nb\r\n". A last line without an end gets one above, and an
        // empty text adds nothing.
        i = end + ((infoText[end] == '\r' && end + 1 < infoText.size() && infoText[end + 1] == '\n') ? 2 : 1);
    }
    return bytes;
}

// For example, "ZK3500012ABCD.tmp" gives "ProfileInfo_ZK3500012ABCD.BIN"; a name without a dot is
// used whole.
std::string ProfileInformationFileName(const std::string& dataFileName) {
    std::string stem = dataFileName;
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos) stem.resize(dot);
    return "ProfileInfo_" + stem + ".BIN";
}

FileChoice SaveToFCChoice(const std::string& folder, const std::string& name) {
    FileChoice c;
    c.save = true;
    c.title = "Save Profile Information";
    c.folder = folder;
    c.fileName = name;
    c.filters = "Binary Data (*.bin)|*.BIN;*.bin";
    c.defaultSuffix = "bin";
    c.overwritePrompt = true;
    return c;
}

void CheckProfileInformationPath(const std::string& path) {
    const std::string name = BaseName(path);
    if (name.empty()) throw TRequestFileProblem(path + "\ris a folder.");
    for (const char c : name)
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)
            throw TRequestFileProblem(
                "The file name holds a line break or another control character:\r" + path);
    struct stat st {};
    // stat follows links, so a link to a folder is refused as well. A failing stat is accepted,
    // since a new file does not exist yet; other trouble with the path shows when writing.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw TRequestFileProblem(path + "\ris a folder.");
}

void WriteProfileInformationFile(const std::string& path, std::string_view bytes) {
    CheckProfileInformationPath(path);
    WriteRequestFile(path, bytes, "profile information file");
}

}  // namespace zk350

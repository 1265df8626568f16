#pragma once
// The custom-profile request: who asks for a profile, for which printer, inks
// and media. The record is kept byte for byte in the request data file (with
// the settings block of that moment) and in the profile information file the
// user sends to the profile service.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/MessageBox.h"
#include "zk350/plugin.h"

namespace zk350 {

inline constexpr size_t RequestFieldLength = 40;
using TRequestField = uint8_t[RequestFieldLength + 1];  // length byte, 40 characters

// 21 length-prefixed strings of Windows-1252 bytes, 41 bytes each, no padding.
struct TProfileRequest {
    TRequestField BusinessName;
    TRequestField Contact;
    TRequestField Address1;
    TRequestField Address2;
    TRequestField CityZip;
    TRequestField Phone;
    TRequestField Fax;
    TRequestField Email;
    TRequestField Printer;
    TRequestField PrnType;
    TRequestField Resolution;
    TRequestField InkType;
    TRequestField InkSetName;
    TRequestField MediaType;
    TRequestField InkMaker;
    TRequestField InkBrand;
    TRequestField InkCode;
    TRequestField MediaMaker;
    TRequestField MediaDesc;
    TRequestField MediaBrand;
    TRequestField MediaCode;
};
static_assert(sizeof(TProfileRequest) == 861);
static_assert(offsetof(TProfileRequest, BusinessName) == 0);
static_assert(offsetof(TProfileRequest, Contact) == 41);
static_assert(offsetof(TProfileRequest, Address1) == 82);
static_assert(offsetof(TProfileRequest, Address2) == 123);
static_assert(offsetof(TProfileRequest, CityZip) == 164);
static_assert(offsetof(TProfileRequest, Phone) == 205);
static_assert(offsetof(TProfileRequest, Fax) == 246);
static_assert(offsetof(TProfileRequest, Email) == 287);
static_assert(offsetof(TProfileRequest, Printer) == 328);
static_assert(offsetof(TProfileRequest, PrnType) == 369);
static_assert(offsetof(TProfileRequest, Resolution) == 410);
static_assert(offsetof(TProfileRequest, InkType) == 451);
static_assert(offsetof(TProfileRequest, InkSetName) == 492);
static_assert(offsetof(TProfileRequest, MediaType) == 533);
static_assert(offsetof(TProfileRequest, InkMaker) == 574);
static_assert(offsetof(TProfileRequest, InkBrand) == 615);
static_assert(offsetof(TProfileRequest, InkCode) == 656);
static_assert(offsetof(TProfileRequest, MediaMaker) == 697);
static_assert(offsetof(TProfileRequest, MediaDesc) == 738);
static_assert(offsetof(TProfileRequest, MediaBrand) == 779);
static_assert(offsetof(TProfileRequest, MediaCode) == 820);

inline constexpr size_t RequestDataFileSize = sizeof(TProfileRequest) + sizeof(TPluginSettings);
static_assert(RequestDataFileSize == 3109);

// A field's bytes (the length byte clamped to 40).
std::string RequestField(const TRequestField& field);
// A field as text, its bytes read as Windows-1252.
QString RequestFieldText(const TRequestField& field);
// The bytes a field keeps for a text: Windows-1252, a character without a
// code there as '?', control characters (pasted line breaks) as blanks, cut
// to 40.
std::string RequestFieldBytes(const QString& text);
// Writes the field, clearing its rest, so equal texts give equal bytes.
void SetRequestField(TRequestField& field, const QString& text);
void SetRequestFieldBytes(TRequestField& field, std::string_view bytes);

// Every byte 0, then the printer, its type, "CUSTOM" and the name of the
// settings' ink set ("?" for a number outside the table).
TProfileRequest PrefilledRequest(const TPluginSettings& settings);

// The ten lines of two 43-character columns the profile sheets print.
std::vector<std::string> RequestSheetLines(const TProfileRequest& request);
// The "Print Profile" sheet's lines under the swatches: its left and right
// texts, each label and field without padding ("" for an empty column).
struct TRequestColumns {
    std::string Left, Right;
};
std::vector<TRequestColumns> RequestSwatchColumns(const TProfileRequest& request,
                                                  const TPluginSettings& settings);

// A problem with a request file, named for the user (shown in an error box).
class TRequestFileProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request data file: the request, then the whole settings block.
std::string RequestDataBytes(const TProfileRequest& request, const TPluginSettings& settings);
// "ZK350" + the hash of the bytes in 8 upper-case hexadecimal digits + ".tmp".
std::string RequestDataFileName(std::string_view bytes);
// True for a bare name of that form.
bool IsRequestDataFileName(std::string_view name);
// Writes the data file into `cacheFolder` and gives its path; an equal request
// with equal settings replaces its own file. Throws TRequestFileProblem with
// the system's text when the file cannot be written (an old file stays whole).
std::string WriteRequestDataFile(const TProfileRequest& request, const TPluginSettings& settings,
                                 const std::string& cacheFolder);

// What the service's info file for the first sheet says.
struct TPart1Info {
    std::string Text;          // the file's bytes
    std::string DataFileName;  // `TempData`
};
// Reads an info file; throws TRequestFileProblem when it is none ("This is
// not a valid Part1 file!" for a file without the "TRC" category).
TPart1Info ReadPart1InfoFile(const std::string& path);

struct TRequestData {
    TProfileRequest Request;
    TPluginSettings Settings;
};
// Reads and checks the data file the info file names: a bare name of our
// form in `cacheFolder`, a regular file of exactly 3109 bytes whose hash is
// its name and whose block is this module's. Throws TRequestFileProblem
// naming what is wrong.
TRequestData ReadRequestDataFile(const std::string& cacheFolder, const std::string& name);

// The profile information file: the request, the settings block, then the
// info file's text with each line ended by CR LF.
std::string ProfileInformationBytes(const TProfileRequest& request,
                                    const TPluginSettings& settings, std::string_view infoText);
// "ProfileInfo_" + the data file's name with ".BIN" for its extension.
std::string ProfileInformationFileName(const std::string& dataFileName);
// The save dialog `SaveToFC` proposing `name` in `folder`.
FileChoice SaveToFCChoice(const std::string& folder, const std::string& name);
// Throws TRequestFileProblem when the path names a folder or its name holds a
// line break or another control character.
void CheckProfileInformationPath(const std::string& path);
// Writes the file whole or not at all; throws TRequestFileProblem with the
// system's text.
void WriteProfileInformationFile(const std::string& path, std::string_view bytes);

// A regular file's bytes, read without waiting on a FIFO; `follow` false
// refuses a link. Throws TRequestFileProblem naming the file (`what`) when it
// is missing, no file, larger than `limit` or unreadable.
std::string ReadRequestFile(const std::string& path, size_t limit, bool follow, const char* what);
// Writes a new private file (mode 0600) beside `path` and renames it over
// `path` (a link there is replaced, never followed), so the old file stays
// whole until the new one is complete. Throws TRequestFileProblem with the
// system's text.
void WriteRequestFile(const std::string& path, std::string_view bytes, const char* what);

}  // namespace zk350

/*
 * Turns an attachment on disk into a complete MIME message, saves it as an e-mail file and asks
 * the desktop to open it. WriteProfileUploadMail reads the attachment, has ProfileUploadMailText
 * build the message in memory, and writes it to the folder that ProfileUploadMailFolder picks.
 * Small encoders prepare the parts: header text loses its control characters, file names become
 * MIME parameters, a body beyond ASCII becomes quoted-printable and the attachment base64.
 */
#include "Drivers/Dialogs/ProfileUploadMail.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "Drivers/Dialogs/ProfileRequest.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/Shell.h"

namespace zk350 {
namespace {

// Cannot turn up inside the encoded parts: base64 has no hyphen, and in quoted-printable an equals
// sign is followed by two hex digits or a line break.
constexpr std::string_view kBoundary = "----=_NextPart_000_003F_01C0433F.CFDDE3C0";
constexpr size_t kMaxAttachment = 64u << 20;

bool IsControl(char c) { return static_cast<uint8_t>(c) < 0x20 || c == 0x7F; }

// A header value never carries a line break or another control character.
std::string HeaderText(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (!IsControl(c)) out += c;
    return out;
}

// Demands exactly one @ with text on both sides, and refuses blanks, control characters, bytes
// beyond ASCII and punctuation that has a meaning in address headers. The address can then stand
// between angle brackets as it is.
bool IsPlainAddress(std::string_view a) {
    const size_t at = a.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 >= a.size()) return false;
    if (a.find('@', at + 1) != std::string_view::npos) return false;
    return std::none_of(a.begin(), a.end(), [](char c) {
        return IsControl(c) || c == ' ' || static_cast<uint8_t>(c) > 0x7E ||
               std::string_view("<>()[]\\,;:\"").find(c) != std::string_view::npos;
    });
}

// A file-name parameter: a quoted string with escapes, or for names with
// bytes beyond ASCII an RFC 2231 parameter in UTF-8.
std::string NameParameter(const char* key, std::string_view name) {
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    std::string out = "\t";
    out += key;
    if (ascii) {
        out += "=\"";
        for (const char c : name) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    } else {
        out += "*=UTF-8''";
        for (const char ch : name) {
            const auto c = static_cast<uint8_t>(ch);
            // The percent sign, apostrophe and asterisk are not in this set because RFC 2231 gives
            // them a meaning, so they are coded too. An é, the bytes C3 A9 in UTF-8, comes out as
            // %C3%A9.
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                std::string_view("!#$&+-.^_`|~").find(ch) != std::string_view::npos) {
                out += ch;
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
    }
    return out;
}

// Quoted-printable with hard CR LF line breaks; blanks before a break coded.
std::string QuotedPrintable(std::string_view body) {
    std::string out;
    size_t column = 0;
    auto put = [&](std::string_view piece) {
        // A piece moves to the next line whole, so an =XX code is never split. With 75 characters
        // at most and the soft break's equals sign, a line stays within the 76 that
        // quoted-printable allows.
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (size_t i = 0; i < body.size(); ++i) {
        const auto c = static_cast<uint8_t>(body[i]);
        if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
            out += "\r\n";
            column = 0;
            ++i;
            continue;
        }
        // A blank at the end of a line may be lost on the way, so it is coded as =20, also when it
        // is the last byte of the body.
        const bool atBreak = i + 1 == body.size() || body[i + 1] == '\r';
        const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atBreak);
        if (plain) {
            const char s[2] = {static_cast<char>(c), 0};
            put(s);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "=%02X", c);
            put(hex);
        }
    }
    return out;
}

std::string Base64Lines(std::string_view data) {
    std::string out;
    out.reserve((data.size() + 44) / 45 * 62);
    // 45 bytes give 60 base64 characters, with CR LF 62. As 45 is a multiple of 3, padding can
    // occur only in the last line.
    for (size_t i = 0; i < data.size(); i += 45) {
        const size_t n = std::min<size_t>(45, data.size() - i);
        out += QByteArray(data.data() + i, static_cast<qsizetype>(n)).toBase64().toStdString();
        out += "\r\n";
    }
    return out;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsOwnClosedFolder(const std::string& folder) {
    // lstat would follow a link given with a trailing slash, so the slashes go first; a lone /
    // stays. A folder of mode 0700 passes, one of 0750 does not.
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    struct stat st {};
    return ::lstat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

std::string ProfileUploadMailText(std::string_view senderName, std::string_view recipient,
                                  std::string_view body, std::string_view attachmentName,
                                  std::string_view attachment) {
    if (!IsPlainAddress(recipient))
        throw TRequestFileProblem("The profile service's e-mail address is not a plain address:\r" +
                                  HeaderText(recipient));
    const std::string b(kBoundary);
    const bool ascii = std::all_of(body.begin(), body.end(),
                                   [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    const std::string name = HeaderText(attachmentName);
    std::string m;
    m.reserve(1024 + body.size() * 2 + attachment.size() * 62 / 45);
    m += "To: <" + std::string(recipient) + ">\r\n";
    // A line break left in the name would end the Subject line and begin a header of its own.
    m += "Subject: Profile Upload " + HeaderText(senderName) + "\r\n";
    m += "Date: \r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed;\r\n";
    m += "\tboundary=\"" + b + "\"\r\n";
    m += "X-Priority: 3\r\n";
    m += "X-MSMail-Priority: Normal\r\n";
    m += "X-Unsent: 1\r\n";
    m += "\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "\r\n";
    m += "--" + b + "\r\n";
    m += "Content-Type: text/plain;\r\n";
    if (ascii) {
        m += "\tcharset=\"iso-8859-1\"\r\n";
        m += "Content-Transfer-Encoding: 7bit\r\n";
        m += "\r\n";
        m += body;
    } else {
        m += "\tcharset=\"windows-1252\"\r\n";
        m += "Content-Transfer-Encoding: quoted-printable\r\n";
        m += "\r\n";
        m += QuotedPrintable(body);
    }
    m += "\r\n";
    m += "\r\n";
    m += "--" + b + "\r\n";
    m += "Content-Type: application/octet-stream;\r\n";
    m += NameParameter("name", name) + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment;\r\n";
    m += NameParameter("filename", name) + "\r\n";
    m += "\r\n";
    m += Base64Lines(attachment);
    m += "\r\n--" + b + "--";
    return m;
}

std::string ProfileUploadMailFolder() {
    // The file name is fixed, so a shared folder such as a /tmp of mode 1777 is passed over. The
    // caller appends the name directly, hence the trailing slash.
    const std::string temp = GetTempDir();
    return IsOwnClosedFolder(temp) ? WithTrailingSlash(temp) : TempFolder();
}

std::string WriteProfileUploadMail(std::string_view senderName, std::string_view recipient,
                                   std::string_view body, const std::string& attachmentPath) {
    // Reading and building come before the write, so a bad attachment or recipient throws while an
    // earlier mimedata.eml is still untouched.
    const std::string attachment =
        ReadRequestFile(attachmentPath, kMaxAttachment, true, "profile information file");
    const std::string text =
        ProfileUploadMailText(senderName, recipient, body, BaseName(attachmentPath), attachment);
    const std::string path = ProfileUploadMailFolder() + "mimedata.eml";
    WriteRequestFile(path, text, "e-mail file");
    // Failing to open is no error: the user is told where the file lies, and the path is returned
    // either way.
    if (!OpenDocument(path))
        ShowMessage("No mail program opened the e-mail file:\r" + path + "\r\rSend it to " +
                        std::string(recipient) + " with your mail program.",
                    "", MsgButtons::Ok, MsgIcon::Information);
    return path;
}

}  // namespace zk350

#pragma once
// The e-mail file that takes the profile information file to the profile
// service: a MIME message (multipart/mixed, a short text part and the file
// as a base64 attachment) marked unsent, opened with the desktop's program
// for e-mail files. The module sends no mail itself.

#include <string>
#include <string_view>

namespace zk350 {

// The message: to `recipient`, the subject "Profile Upload " + `senderName`,
// the body (Windows-1252 bytes; declared windows-1252 and sent
// quoted-printable when it holds bytes above 127), the attachment named
// `attachmentName`. No sender line: the user's mail program puts in the
// user's own address. Throws TRequestFileProblem for a recipient that is no
// plain address.
std::string ProfileUploadMailText(std::string_view senderName, std::string_view recipient,
                                  std::string_view body, std::string_view attachmentName,
                                  std::string_view attachment);

// Where the message goes: GetTempDir when that is a folder of the user's own
// closed to others, else the private temporary folder.
std::string ProfileUploadMailFolder();

// Writes "mimedata.eml" anew in that folder (mode 0600, a link there is
// replaced, never followed) and opens it; when nothing takes it, a box names
// the file and the recipient. Gives the message's path. Throws
// TRequestFileProblem when the attachment cannot be read or the message
// cannot be written.
std::string WriteProfileUploadMail(std::string_view senderName, std::string_view recipient,
                                   std::string_view body, const std::string& attachmentPath);

}  // namespace zk350

#pragma once
// Settings of the maker's profile service that have no built-in value: its
// postal address, printed on the profile sheets, the address the upload
// e-mail goes to, the address named when no e-mail is prepared, and where the ink-combination
// test writes its legend. Kept in the per-user store; a missing value reads
// as the empty text, which the callers replace by their own default.

#include <string>

namespace zk350 {

inline constexpr const char* kServiceSettingsKey = "\\software\\Vestrel\\Service";
inline constexpr const char* kMakerPostalAddressValue = "MakerPostalAddress";
inline constexpr const char* kInkComboLegendFileValue = "InkComboLegendFile";
inline constexpr const char* kUploadRecipientAddressValue = "UploadRecipientAddress";
inline constexpr const char* kProfileServiceAddressValue = "ProfileServiceAddress";

std::string MakerPostalAddress();
void SetMakerPostalAddress(const std::string& address);

// The e-mail address profile information files are sent to; empty: no
// e-mail is offered.
std::string UploadRecipientAddress();
void SetUploadRecipientAddress(const std::string& address);

// The service's address the user is told to send the file to.
std::string ProfileServiceAddress();
void SetProfileServiceAddress(const std::string& address);

// The legend file as stored (a path; empty when none is set).
std::string InkComboLegendFile();
void SetInkComboLegendFile(const std::string& path);

}  // namespace zk350

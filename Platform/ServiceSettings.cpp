/*
 * Reads and writes four text settings under one registry key, each getter and setter pair sharing
 * a value name. Nothing is cached here: a getter asks the registry again on each call, so it sees
 * what a setter or another writer stored last.
 */
#include "Platform/ServiceSettings.h"

#include "Platform/Registry.h"

namespace zk350 {
namespace {

// Folds a missing value into the empty text, so a caller can't tell a setting that was never
// stored from one stored empty.
std::string Read(const char* name) {
    return Registry::ReadString(kServiceSettingsKey, name).value_or(std::string());
}

}  // namespace

std::string MakerPostalAddress() { return Read(kMakerPostalAddressValue); }

void SetMakerPostalAddress(const std::string& address) {
    Registry::WriteString(kServiceSettingsKey, kMakerPostalAddressValue, address);
}

std::string UploadRecipientAddress() { return Read(kUploadRecipientAddressValue); }

void SetUploadRecipientAddress(const std::string& address) {
    Registry::WriteString(kServiceSettingsKey, kUploadRecipientAddressValue, address);
}

std::string ProfileServiceAddress() { return Read(kProfileServiceAddressValue); }

void SetProfileServiceAddress(const std::string& address) {
    Registry::WriteString(kServiceSettingsKey, kProfileServiceAddressValue, address);
}

std::string InkComboLegendFile() { return Read(kInkComboLegendFileValue); }

void SetInkComboLegendFile(const std::string& path) {
    Registry::WriteString(kServiceSettingsKey, kInkComboLegendFileValue, path);
}

}  // namespace zk350

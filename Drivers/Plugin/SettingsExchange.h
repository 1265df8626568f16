// The settings block exchanged with the host: whole, or one value at a time as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QLocale>

namespace zk350 {

// The host's main window, as the host sent it (identifier 23); 0 until then.
extern int64_t ApplicationHandle;

// Copies Size bytes over the start of the block; keeps the old block unless the result
// still carries our module name. Sizes above the block, a null buffer, or Size <= 0 do nothing.
void SetPluginData(const void* Buffer, int32_t Size);

// Copies the whole block to Buffer (when not null); returns the block size.
int32_t GetPluginData(void* Buffer);

// Sets one value from a text; false (value unchanged) when the text does not convert.
bool SetPluginDatatype(int32_t Id, std::string_view Value, const QLocale& Locale = QLocale::system());

// One value as text; "" for identifiers without a text.
std::string GetPluginDatatype(int32_t Id, const QLocale& Locale = QLocale::system());

// A decimal integer: optional sign and digits only, in the int32 range.
std::optional<int32_t> ParseDecimalInteger(std::string_view Text);

// A decimal number in Locale (group separators refused), rounded half to even;
// none when its nearest single would be infinite.
std::optional<float> ParseWholeNumber(std::string_view Text, const QLocale& Locale);

// Up to 15 significant digits, general notation, with Locale's decimal separator.
std::string FormatGeneral(double Value, const QLocale& Locale);

}  // namespace zk350

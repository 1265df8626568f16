/*
 * Moves the global block PluginSettings in and out, either as raw bytes or one value at a time as
 * text picked by a numeric identifier. The text setter parses before it assigns, so a text that
 * does not convert leaves the old value standing. Integers ignore the locale, while page sizes are
 * read and written through it. Identifier 23 lies outside the block: it sets ApplicationHandle and
 * is passed on to GmaEvent.
 */
#include "Drivers/Plugin/SettingsExchange.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ShortString.h"

namespace zk350 {

int64_t ApplicationHandle = 0;

void SetPluginData(const void* Buffer, int32_t Size) {
    if (Size > SettingsBlockSize) return;
    if (Size <= 0 || !Buffer) return;
    // The check needs the merged block, so the copy is made first and undone from this backup. A
    // short buffer that ends before the module name is judged by the name already there.
    const TPluginSettings saved = PluginSettings;
    std::memcpy(&PluginSettings, Buffer, static_cast<size_t>(Size));
    if (!HasOwnModuleName(PluginSettings)) PluginSettings = saved;
}

int32_t GetPluginData(void* Buffer) {
    if (Buffer) std::memcpy(Buffer, &PluginSettings, sizeof PluginSettings);
    return SettingsBlockSize;
}

namespace {
// Optional sign and digits only; no spaces, no other bases.
template <class T>
std::optional<T> ParseDecimal(std::string_view Text) {
    // std::from_chars takes a minus but no plus, so the plus is stripped here; without the second
    // test "+-5" would read as -5.
    if (!Text.empty() && Text.front() == '+') {
        Text.remove_prefix(1);
        if (!Text.empty() && Text.front() == '-') return std::nullopt;
    }
    if (Text.empty()) return std::nullopt;
    T value = 0;
    const char* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, value, 10);
    // Stopping before the end means trailing characters, as in "12 " or "12a". A number outside
    // T's range arrives as an error code.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}
}  // namespace

std::optional<int32_t> ParseDecimalInteger(std::string_view Text) {
    return ParseDecimal<int32_t>(Text);
}

std::optional<float> ParseWholeNumber(std::string_view Text, const QLocale& Locale) {
    QLocale locale = Locale;
    // "1.500" in a locale that groups with '.' must not read as 1500.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value =
        locale.toDouble(QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())), &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(value);
    // Every number whose nearest single is finite converts, so each text that
    // GetPluginDatatype writes (15 digits of a stored single) is taken back.
    // From the midpoint between the largest single and 2^128 on, a single
    // would be infinite.
    constexpr double kFirstInfinite = 0x1p128 - 0x1p103;
    const double magnitude = std::fabs(rounded);
    if (magnitude >= kFirstInfinite) return std::nullopt;
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Clamped by hand, because casting a double beyond the single range is undefined in C++.
    if (magnitude > kLargest) return rounded > 0 ? kLargest : -kLargest;
    return static_cast<float>(rounded);
}

std::string FormatGeneral(double Value, const QLocale& Locale) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, 15);
    if (ec != std::errc()) return {};
    std::string text(buffer, end);
    const std::string point = Locale.decimalPoint().toStdString();
    // No group separators are written, so only the point needs swapping: 1.5 becomes "1,5" in a
    // comma locale.
    if (const size_t at = text.find('.'); at != std::string::npos && point != ".")
        text.replace(at, 1, point);
    return text;
}

bool SetPluginDatatype(int32_t Id, std::string_view Value, const QLocale& Locale) {
    TPluginSettings& s = PluginSettings;
    switch (Id) {
    case 10:
        WriteShortString(s.ProfilePath, Value);
        return true;
    case 14:
        WriteShortString(s.OutputFile, Value);
        return true;
    case 15:
    case 17:
    case 18: {
        const std::optional<int32_t> v = ParseDecimalInteger(Value);
        if (!v) return false;
        (Id == 15 ? s.QueueIndex : Id == 17 ? s.XDpi : s.YDpi) = *v;
        return true;
    }
    case 19:
    case 20: {
        const std::optional<float> v = ParseWholeNumber(Value, Locale);
        if (!v) return false;
        (Id == 19 ? s.PageWidthMm : s.PageHeightMm) = *v;
        return true;
    }
    case 21: {
        const std::optional<int32_t> v = ParseDecimalInteger(Value);
        if (!v) return false;
        LoadGMAForIntent(s.Gma, *v);
        return true;
    }
    case 23: {
        // The loader sends an empty text before unloading: it does not convert.
        const std::optional<int64_t> v = ParseDecimal<int64_t>(Value);
        if (!v) return false;
        ApplicationHandle = *v;
        // Sent after the assignment, so the event and ApplicationHandle carry the same value.
        GmaEvent(100, *v, 0, 0);
        return true;
    }
    default:
        return true;  // 11, 12, 13, 16, 22 and unknown identifiers change nothing
    }
}

std::string GetPluginDatatype(int32_t Id, const QLocale& Locale) {
    const TPluginSettings& s = PluginSettings;
    switch (Id) {
    case 10: return ReadShortString(s.ProfilePath);
    case 14: return ReadShortString(s.OutputFile);
    case 15: return std::to_string(s.QueueIndex);
    case 17: return std::to_string(s.XDpi);
    case 18: return std::to_string(s.YDpi);
    case 19: return FormatGeneral(s.PageWidthMm, Locale);
    case 20: return FormatGeneral(s.PageHeightMm, Locale);
    // Identifiers 21 and 23 can be set but have no text to read back.
    default: return {};
    }
}

}  // namespace zk350

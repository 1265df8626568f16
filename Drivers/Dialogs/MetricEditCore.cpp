/*
 * Turns typed text into a length in millimetres and back into display text. CommitEntry is the
 * main path: a bare unit word switches the display unit; any other text gives a number from
 * ExtractNumber and a factor from the signs in it, which are multiplied, checked against the
 * limits and stored by SetValue. The length is kept as a float, and the text to show comes from
 * FormatValue. DeleteChar and DeleteSelection work on text alone and leave the stored length
 * untouched.
 */
#include "Drivers/Dialogs/MetricEditCore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zk350 {
namespace {

// The rows stand in the order of TNumberFormat, because UnitOf uses the enum value as the index; a
// value outside the table gets the millimetre row.
constexpr std::array<LengthUnit, 6> kUnits{{
    {TNumberFormat::umm, 1.0, 1, u" mm"},
    {TNumberFormat::uin, 25.4, 3, u" in"},
    {TNumberFormat::ucm, 10.0, 2, u" cm"},
    {TNumberFormat::um, 1000.0, 3, u" M"},
    {TNumberFormat::uy, 914.4, 3, u" Y"},
    {TNumberFormat::uf, 304.8, 3, u" F"},
}};

struct Word {
    const char16_t* text;
    TNumberFormat format;
};
// The single quote stands for inches and the double quote for feet.
constexpr std::array<Word, 10> kUnitWords{{
    {u"mm", TNumberFormat::umm},
    {u"in", TNumberFormat::uin},
    {u"i", TNumberFormat::uin},
    {u"'", TNumberFormat::uin},
    {u"cm", TNumberFormat::ucm},
    {u"m", TNumberFormat::um},
    {u"y", TNumberFormat::uy},
    {u"f", TNumberFormat::uf},
    {u"ft", TNumberFormat::uf},
    {u"\"", TNumberFormat::uf},
}};

// The signs searched for in a typed entry, in this order; the last one found
// sets the factor.
struct Sign {
    const char16_t* text;
    double millimetres;
};
// The order matters, since short signs are found inside longer ones: in "5 cm" the m first sets
// 1000, then cm replaces it with 10. The search is case-sensitive, so the display suffix " M"
// matches nothing and leaves the display unit's factor in force.
constexpr std::array<Sign, 8> kSigns{{
    {u"m", 1000.0},
    {u"mm", 1.0},
    {u"i", 25.4},
    {u"'", 25.4},
    {u"cm", 10.0},
    {u"f", 304.8},
    {u"\"", 304.8},
    {u"y", 914.4},
}};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// One decimal number: an optional leading minus, digits with at most one
// decimal separator, at least one digit, and (when allowed) an exponent.
std::optional<double> ParseDecimal(const std::u16string& s, char16_t decimal, bool exponent) {
    // The number is rebuilt with a point, because from_chars reads only that form whatever the
    // system's separator is.
    std::string ascii;
    ascii.reserve(s.size());
    size_t i = 0;
    if (i < s.size() && s[i] == u'-') ascii += s[i++];
    bool digits = false, separator = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (IsDigit(c)) {
            digits = true;
            ascii += static_cast<char>(c);
        } else if (c == decimal && !separator) {
            separator = true;
            ascii += '.';
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    if (exponent && i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii += static_cast<char>(s[i++]);
        bool expDigits = false;
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            expDigits = true;
            ascii += static_cast<char>(s[i]);
        }
        if (!expDigits) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

const LengthUnit& UnitOf(TNumberFormat format) {
    const size_t i = static_cast<size_t>(format);
    return kUnits[i < kUnits.size() ? i : 0];
}

std::optional<TNumberFormat> UnitWord(const std::u16string& text) {
    if (text.size() > 2) return std::nullopt;
    std::u16string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    for (const Word& w : kUnitWords)
        if (lower == w.text) return w.format;
    return std::nullopt;
}

TmmNumEditCore::TmmNumEditCore(NumberSeparators separators) : separators_(separators) {}

std::u16string TmmNumEditCore::FormatNumber(double v, int decimals) const {
    // to_chars writes the exact binary value rounded to the digit places, an
    // exact half to the even digit (0.25 in "0.0" gives 0.2).
    std::array<char, 400> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed,
                                 decimals);
    std::string s(buf.data(), r.ec == std::errc() ? r.ptr : buf.data());
    // For example, -0.04 at one place comes out as "-0.0" and is shown as "0.0".
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);  // a length that rounds to zero shows no sign
    std::u16string out;
    out.reserve(s.size());
    for (const char c : s) out += c == '.' ? separators_.decimal : static_cast<char16_t>(c);
    return out;
}

std::u16string TmmNumEditCore::FormatLength(double mm) const {
    const LengthUnit& unit = UnitOf(format_);
    return FormatNumber(mm / unit.millimetres, unit.decimals) + unit.suffix;
}

void TmmNumEditCore::SetValue(double x) {
    // NaN becomes 0, and anything beyond the float range becomes the largest float with the sign
    // of x, so the stored length is finite.
    value_ = std::isfinite(x) && std::fabs(x) <= std::numeric_limits<float>::max()
                 ? static_cast<float>(x)
                 : (std::isnan(x) ? 0.0f : std::copysign(std::numeric_limits<float>::max(), x));
    const double v = value_;
    hint_ = FormatNumber(v, 1) + u" mm\n" + FormatNumber(v / 25.4, 3) + u" inches\n" +
            FormatNumber(v / 304.8, 3) + u" feet\n" + FormatNumber(v / 914.4, 3) + u" Yards";
    hasHint_ = true;
}

// Both limits start at 0, so the order of calls counts: for a range of 10 to 100 the maximum has
// to be set first, as a minimum of 10 above a maximum of 0 is silently ignored.
void TmmNumEditCore::SetMinValue(double x) {
    if (x != min_ && !(x > max_)) min_ = x;
}

void TmmNumEditCore::SetMaxValue(double x) {
    if (x != max_ && !(x < min_)) max_ = x;
}

std::optional<std::u16string> TmmNumEditCore::SetDecimals(int v, int maxLength,
                                                          const std::u16string& text) {
    if (v == decimals_) return std::nullopt;
    v = std::clamp(v, -1, 14);
    // A maximum length of 8 allows 6 places, and one of 1 gives -1. The result steers the zero
    // filled in by DeleteChar; the display takes its places from the unit table.
    if (maxLength > 0 && v > maxLength - 2) v = maxLength - 2;
    decimals_ = static_cast<int8_t>(v);
    // The text is read as millimetres; in other units its number would be
    // taken for millimetres, so the stored length is shown instead.
    if (format_ == TNumberFormat::umm)
        if (const auto mm = TextValue(text)) return FormatLength(*mm);
    return FormatValue();
}

// With a point as decimal separator, "1,250.5 mm" is reduced to "1250.5". Where the separator is
// another sign a point is still kept, so the text fails to parse instead of being read as a number
// many times larger.
std::optional<double> TmmNumEditCore::ExtractNumber(const std::u16string& text) const {
    std::u16string kept;
    for (const char16_t c : text)
        if (IsDigit(c) || c == u'-' || c == u'.' || c == separators_.decimal) kept += c;
    if (kept.empty()) return 0.0;
    return ParseDecimal(kept, separators_.decimal, false);
}

std::u16string TmmNumEditCore::CleanNumber(const std::u16string& text) const {
    std::u16string s;
    for (const char16_t c : text)
        if (c != separators_.thousands && c != u' ' && c != u'm') s += c;
    if (s.empty()) return u"0";
    if (s == u"-") return u"-0";
    return s;
}

// Unlike ExtractNumber, this accepts an exponent and fails on other letters: "1.5E3 mm" gives
// 1500, "2 in" gives nothing.
std::optional<double> TmmNumEditCore::TextValue(const std::u16string& text) const {
    return ParseDecimal(CleanNumber(text), separators_.decimal, true);
}

// With a handler the stored length stays as it was. Without one, a stored length that itself lies
// outside the limits is moved to the nearer one; this can occur because SetValue checks no limits.
TmmNumEditCore::Commit TmmNumEditCore::Reject(bool hasInvalidHandler) {
    Commit c;
    c.kind = Commit::Kind::Refused;
    if (hasInvalidHandler) {
        c.text = FormatValue();
        c.invalidEntry = true;
        return c;
    }
    if (value_ < min_)
        SetValue(min_);
    else if (value_ > max_)
        SetValue(max_);
    c.text = FormatValue();
    c.beep = true;
    return c;
}

TmmNumEditCore::Commit TmmNumEditCore::CommitEntry(const std::u16string& text,
                                                   bool hasInvalidHandler) {
    Commit c;
    c.text = FormatValue();
    if (text == c.text || text.empty()) return c;  // nothing typed: nothing to commit

    if (const auto unit = UnitWord(text)) {
        format_ = *unit;
        c.kind = Commit::Kind::UnitSwitched;
        c.text = FormatValue();
        return c;
    }

    const std::optional<double> n = ExtractNumber(text);
    // Without a sign the number counts in the display unit. A sign applies to this entry alone:
    // "2.5 cm" typed while millimetres are shown stores 25 and displays "25.0 mm".
    double factor = UnitOf(format_).millimetres;
    for (const Sign& s : kSigns)
        if (text.find(s.text) != std::u16string::npos) factor = s.millimetres;
    const double product = n ? *n * factor : 0.0;
    // A product too large for a float is treated like an unreadable number, and c.text still holds
    // the length from before.
    if (!n || !(std::fabs(product) <= std::numeric_limits<float>::max())) {
        c.kind = Commit::Kind::Unreadable;
        return c;
    }
    const float length = static_cast<float>(product);

    if (HasLimits() && (length < min_ || length > max_)) return Reject(hasInvalidHandler);

    const float old = value_;
    SetValue(length);
    c.kind = Commit::Kind::Stored;
    c.text = FormatValue();
    c.validEntry = std::fabs(static_cast<double>(old) - static_cast<double>(length)) >= 0.1;
    return c;
}

TmmNumEditCore::Edit TmmNumEditCore::DeleteChar(const std::u16string& text, int caret,
                                                bool deleteKey) const {
    // Positions count from 1, as the rule is written.
    Edit out{text, caret};
    const int len = static_cast<int>(text.size());
    const size_t dp = text.find(separators_.decimal);
    const int d = dp == std::u16string::npos ? 0 : static_cast<int>(dp) + 1;
    const size_t ep = text.find(u'E');
    const int e = ep == std::u16string::npos ? len + 1 : static_cast<int>(ep) + 1;
    const bool neg = text.find(u'-') != std::u16string::npos;
    const auto special = [&](int pos) {
        const char16_t ch = text[static_cast<size_t>(pos - 1)];
        return ch == u'E' || ch == separators_.thousands || ch == separators_.decimal;
    };
    const int c = std::clamp(caret, 0, len);
    // A separator or E is stepped over and the character beyond it is deleted instead: Backspace
    // just after the point of "12.5" gives p = 2 and leaves "1.5".
    int p;
    if (deleteKey) {
        if (c + 1 > len) return out;
        p = c + 1;
        if (special(c + 1)) ++p;
    } else {
        if (c == 0) return out;
        p = c;
        if (special(c)) --p;
    }
    // The step can lead outside the text, as with Backspace after a leading point; nothing is
    // deleted then.
    if (p == 0 || p > len) return out;

    std::u16string& t = out.text;
    if (d > 0 && d < p && p < e) {  // a digit of the fraction
        t.erase(static_cast<size_t>(p - 1), 1);
        // The zero keeps the number of places: deleting the 2 of "1.25E3" first gives "1.5E3", and
        // the insertion before the E makes it "1.50E3".
        if (decimals_ > 0) t.insert(static_cast<size_t>(e - 2), 1, u'0');
        out.caret = p - 1;
    } else if (p == 1 && neg) {
        t.erase(0, 1);
        if (t.empty()) t = u"0";
        out.caret = 0;
    } else if (p == 1 && (d == 2 || e == 2 || len == 1)) {
        // The only digit before the point or the E becomes 0 instead of vanishing, so "5.25" turns
        // into "0.25".
        t[0] = u'0';
        out.caret = 1;
    } else {
        t.erase(static_cast<size_t>(p - 1), 1);
        out.caret = p - 1;
    }
    return out;
}

TmmNumEditCore::Edit TmmNumEditCore::DeleteSelection(const std::u16string& text, int start,
                                                     int length) const {
    const int len = static_cast<int>(text.size());
    start = std::clamp(start, 0, len);
    length = std::clamp(length, 0, len - start);
    if (length == 0) return {text, start};
    if (length == len) return {FormatLength(0), 0};
    const std::u16string selected = text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
    // The selection is removed by k backspaces from its end, and a decimal separator in it
    // survives. Taking "4.5" out of "1234.56" needs two: with decimals_ at -1 the text becomes
    // "1234.6", then "123.6" with the caret at 3.
    int k = static_cast<int>(CleanNumber(selected).size());
    if (selected.find(separators_.decimal) != std::u16string::npos) --k;
    Edit out{text, start + length};
    for (int i = 0; i < k; ++i) out = DeleteChar(out.text, out.caret, false);
    return out;
}

}  // namespace zk350

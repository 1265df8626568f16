#include "Platform/NumberFormat.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zk350 {
namespace {

// Rounds a string of decimal digits (no point) at `keep` digits, halves away
// from zero; gives the kept digits and whether a carry added one digit.
std::string RoundDigits(const std::string& digits, size_t keep, bool& carried) {
    carried = false;
    if (digits.size() <= keep) return digits + std::string(keep - digits.size(), '0');
    std::string out = digits.substr(0, keep);
    if (digits[keep] >= '5') {
        size_t i = out.size();
        while (i > 0) {
            --i;
            if (out[i] == '9') {
                out[i] = '0';
            } else {
                ++out[i];
                return out;
            }
        }
        out.insert(out.begin(), '1');
        carried = true;
    }
    return out;
}

std::string NotFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// The shortest exact decimal of a double as digits and a decimal exponent:
// value = 0.d1d2d3... x 10^exp10.
void Decimal(double value, std::string& digits, int& exp10) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 30);
    const std::string text(buf, r.ptr);  // d.ddddde[+-]xx
    const size_t e = text.find('e');
    digits = text.substr(0, 1) + text.substr(2, e - 2);
    exp10 = std::atoi(text.c_str() + e + 1) + 1;
}

std::string Join(bool negative, const std::string& intPart, const std::string& frac, char separator) {
    std::string out = negative ? "-" : "";
    out += intPart.empty() ? "0" : intPart;
    if (!frac.empty()) out += separator + frac;
    return out;
}

// Digits d (value 0.d x 10^exp) laid out with exactly `decimals` decimals,
// rounded halves away from zero.
std::string Layout(bool negative, std::string digits, int exp10, int decimals, char separator) {
    // Digits kept: those before the point plus the decimals.
    const long keep = static_cast<long>(exp10) + decimals;
    if (keep < 0) return Join(false, "0", std::string(decimals, '0'), separator);
    bool carried = false;
    std::string kept = RoundDigits(digits, static_cast<size_t>(keep), carried);
    if (carried) ++exp10;
    // Now `kept` has exp10 + decimals digits, or one more after a carry from none.
    std::string intPart, frac;
    if (exp10 > 0) {
        intPart = kept.substr(0, static_cast<size_t>(exp10));
        frac = kept.substr(static_cast<size_t>(exp10));
    } else {
        intPart = "0";
        frac = std::string(static_cast<size_t>(-exp10), '0') + kept;
        frac = frac.substr(0, static_cast<size_t>(decimals));
    }
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    const bool zero = intPart == "0" && frac.find_first_not_of('0') == std::string::npos;
    return Join(negative && !zero, intPart, frac, separator);
}

}  // namespace

std::string FormatFixed(double value, int decimals, char separator) {
    if (!std::isfinite(value)) return NotFinite(value);
    if (value == 0) return Join(false, "0", std::string(static_cast<size_t>(decimals), '0'), separator);
    std::string digits;
    int exp10 = 0;
    Decimal(value, digits, exp10);
    return Layout(value < 0, digits, exp10, decimals, separator);
}

std::string FormatFixed8x5(double value, char separator) {
    if (!std::isfinite(value)) return NotFinite(value);
    if (value == 0) return Join(false, "0", "00000", separator);
    std::string digits;
    int exp10 = 0;
    Decimal(value, digits, exp10);
    bool carried = false;
    std::string eight = RoundDigits(digits, 8, carried);
    if (carried) {
        ++exp10;
        eight.resize(8);
    }
    if (exp10 > 8) {
        // Too many digits before the point for the precision.
        const size_t last = eight.find_last_not_of('0');
        std::string mantissa = eight.substr(0, 1);
        if (last != std::string::npos && last > 0) mantissa += separator + eight.substr(1, last);
        return (value < 0 ? "-" : "") + mantissa + "E+" + std::to_string(exp10 - 1);
    }
    return Layout(value < 0, eight, exp10, 5, separator);
}

bool ParseUserNumber(std::string_view text, double& value) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    const auto last = text.find_last_not_of(" \t");
    std::string t(text.substr(first, last - first + 1));
    size_t separators = 0;
    for (char& c : t)
        if (c == ',') {
            c = '.';
            ++separators;
        } else if (c == '.') {
            ++separators;
        }
    if (separators > 1) return false;
    const char* begin = t.data();
    if (*begin == '+') ++begin;
    // Only plain decimal forms: no "nan", "inf" or hexadecimal.
    for (const char* p = begin; p < t.data() + t.size(); ++p)
        if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' || *p == '+' ||
              *p == 'e' || *p == 'E'))
            return false;
    double v = 0;
    const auto r = std::from_chars(begin, t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

double StrToFloatOrZero(std::string_view text) {
    double v = 0;
    return ParseUserNumber(text, v) ? v : 0.0;
}

char SystemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

}  // namespace zk350

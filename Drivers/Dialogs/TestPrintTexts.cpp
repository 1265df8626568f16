/*
 * Formats text from arguments and reads typed text back as lists and numbers. FormatText consumes
 * its arguments strictly in order, while the two number readings either return a value or throw
 * with the typed text in the message. The functions share no state and can be called in any order.
 */
#include "Drivers/Dialogs/TestPrintTexts.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "Platform/IniFile.h"

namespace zk350 {

std::string FormatText(std::string_view f, const std::vector<TFormatArg>& args) {
    std::string out;
    size_t next = 0;
    auto take = [&]() -> const TFormatArg& {
        if (next >= args.size()) throw std::invalid_argument("FormatText: too few arguments");
        return args[next++];
    };
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        if (++i >= f.size()) throw std::invalid_argument("FormatText: lone %");
        if (f[i] == '%') {
            out += '%';
            continue;
        }
        // -1 means that no precision was given and becomes 6 for a real, so %f of 0.45 gives
        // 0.450000 and %.2f gives 0.45. Integers and texts ignore a precision.
        int precision = -1;
        if (f[i] == '.') {
            precision = 0;
            while (++i < f.size() && f[i] >= '0' && f[i] <= '9') precision = precision * 10 + (f[i] - '0');
            if (i >= f.size()) throw std::invalid_argument("FormatText: cut conversion");
        }
        const char kind = char(f[i] | 0x20);
        const TFormatArg& a = take();
        if (kind == 'd' && a.kind == TFormatArg::Integer) {
            out += std::to_string(a.i);
        } else if (kind == 's' && a.kind == TFormatArg::Text) {
            out += a.s;
        } else if (kind == 'f' && a.kind == TFormatArg::Real) {
            // The largest double has 309 digits before the point, so this holds any value with a
            // moderate precision; a longer result throws.
            char buffer[400];
            const auto r = std::to_chars(buffer, buffer + sizeof buffer, a.d,
                                         std::chars_format::fixed, precision < 0 ? 6 : precision);
            if (r.ec != std::errc()) throw std::invalid_argument("FormatText: number too long");
            out.append(buffer, r.ptr);
        } else {
            // take() has already moved next on, so the argument number counts from 1.
            throw std::invalid_argument("FormatText: argument " + std::to_string(next) +
                                        " does not fit %" + std::string(1, f[i]));
        }
    }
    return out;
}

std::vector<std::string> SplitItems(std::string_view t) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0, end = t.size();
    while (i < end && blank(t[i])) ++i;
    while (end > i && blank(t[end - 1])) --end;
    std::vector<std::string> items;
    if (i == end) return items;
    std::string item;
    while (i < end) {
        if (!blank(t[i]) && t[i] != ',') {
            item += t[i++];
            continue;
        }
        // One separator: blanks, at most one comma, blanks.
        while (i < end && blank(t[i])) ++i;
        // Only one comma is taken per pass: in "a,,b" the second one starts a new pass with an
        // empty item.
        if (i < end && t[i] == ',') ++i;
        while (i < end && blank(t[i])) ++i;
        items.push_back(std::move(item));
        // A moved-from string has unspecified content, so the next item needs this.
        item.clear();
        if (i == end) items.emplace_back();  // a comma at the very end
    }
    if (end > 0 && !blank(t[end - 1]) && t[end - 1] != ',') items.push_back(std::move(item));
    return items;
}

int32_t StrToInt(const std::string& text) {
    if (const auto v = ParseIniInteger(text)) return *v;
    throw std::runtime_error("'" + text + "' is not a valid integer value");
}

double StrToGamma(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == ',') c = '.';
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    // The end check refuses leftovers such as the e3 of 1e3, isfinite stops inf and nan, and the
    // sign search catches -0, which is not below 0.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v) ||
        v < 0 || s.find_first_of("+-") != std::string::npos)
        throw std::runtime_error("'" + text + "' is not a valid floating point value");
    return v;
}

std::string GammaProposal() { return "0" + QLocale::system().decimalPoint().toStdString() + "45"; }

}  // namespace zk350

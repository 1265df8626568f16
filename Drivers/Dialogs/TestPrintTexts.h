#pragma once
// Texts of the test prints: one formatter for their format strings, the
// splitting of typed and stored lists, and the strict number readings whose
// refusals the window shows as conversion errors.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk350 {

// One argument of FormatText: an integer, a real or a text.
struct TFormatArg {
    enum Kind { Integer, Real, Text } kind;
    int64_t i = 0;
    double d = 0;
    std::string s;
    TFormatArg(int64_t v) : kind(Integer), i(v) {}
    TFormatArg(int v) : kind(Integer), i(v) {}
    TFormatArg(double v) : kind(Real), d(v) {}
    TFormatArg(std::string v) : kind(Text), s(std::move(v)) {}
    TFormatArg(const char* v) : kind(Text), s(v) {}
};

// %d, %s, %.Nf and %% with their letters in either case (%D is %d); numbers
// with '.' whatever the locale, halves of the exact value to even. A missing
// argument or one of another kind throws std::invalid_argument.
std::string FormatText(std::string_view format, const std::vector<TFormatArg>& args);

// Splits at commas and blanks: a run of blanks, or one comma with blanks
// around it, is one separator; two commas in a row leave an empty item.
// Blanks at either end are no separators.
std::vector<std::string> SplitItems(std::string_view text);

// A whole integer as typed (sign, decimal digits, or '$'/0x hexadecimal);
// anything else throws std::runtime_error "'...' is not a valid integer value".
int32_t StrToInt(const std::string& text);

// A gamma or other real as typed, with '.' or ',' as its separator: finite and
// 0 or more, else std::runtime_error "'...' is not a valid floating point value".
double StrToGamma(const std::string& text);

// 0.45 written with the user's decimal separator.
std::string GammaProposal();

}  // namespace zk350

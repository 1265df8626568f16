#pragma once
// Number texts shown to the user, independent of the C library's locale:
// the separator is passed in (the system's, for what the user reads).

#include <string>
#include <string_view>

namespace zk350 {

// Fixed notation after rounding to 8 significant digits, with 5 decimals:
// 0.4124 gives 0.41240, 80 gives 80.00000, 1234.567891 gives 1234.56790.
// More than 8 digits before the point give the exponent form (1.2345679E+9).
std::string FormatFixed8x5(double value, char separator = '.');

// Fixed notation with `decimals` decimals (halves away from zero, as on
// screen), the given separator.
std::string FormatFixed(double value, int decimals, char separator = '.');

// A real typed by the user: blanks around it allowed, '.' or ',' as the
// decimal separator, an optional sign and exponent. False for anything else,
// also for values that are not finite.
bool ParseUserNumber(std::string_view text, double& value);

// ParseUserNumber, 0 when the text is not a number (an empty text included).
double StrToFloatOrZero(std::string_view text);

// The system's decimal separator (the user's locale).
char SystemDecimalSeparator();

}  // namespace zk350

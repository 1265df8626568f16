#pragma once
// What the length entry box computes, without any widget: the length in
// millimetres, its text in the display unit, the reading of typed entries, the
// limits, and the clipboard and deletion rules. Texts are UTF-16, so caret
// positions are those of the edit box; the system's separators are given in.

#include <cstdint>
#include <optional>
#include <string>

namespace zk350 {

enum class TNumberFormat : uint8_t { umm, uin, ucm, um, uy, uf };

struct LengthUnit {
    TNumberFormat format;
    double millimetres;  // per unit
    int decimals;        // digit places after the separator in the display
    const char16_t* suffix;
};

const LengthUnit& UnitOf(TNumberFormat format);

// The unit a whole text names ("mm", "in", "i", "'", "cm", "m", "y", "f",
// "ft", "\"", any letter case), if any.
std::optional<TNumberFormat> UnitWord(const std::u16string& text);

struct NumberSeparators {
    char16_t decimal = u'.';
    char16_t thousands = u',';
};

class TmmNumEditCore {
public:
    explicit TmmNumEditCore(NumberSeparators separators = {});

    const NumberSeparators& Separators() const { return separators_; }
    void SetSeparators(NumberSeparators s) { separators_ = s; }

    float Value() const { return value_; }
    // Stores x (as a 32-bit float) and rebuilds the hint; checks no limits.
    void SetValue(double x);
    bool HasHint() const { return hasHint_; }
    // Four lines joined by '\n': mm, inches, feet, yards.
    const std::u16string& Hint() const { return hint_; }

    TNumberFormat NumberFormat() const { return format_; }
    void SetNumberFormat(TNumberFormat f) { format_ = f; }

    double MinValue() const { return min_; }
    double MaxValue() const { return max_; }
    // Taken only when x differs and keeps MinValue <= MaxValue.
    void SetMinValue(double x);
    void SetMaxValue(double x);
    bool HasLimits() const { return min_ != 0 || max_ != 0; }

    int8_t Decimals() const { return decimals_; }
    // Held within -1 to 14 and, with a maximum length above 0, to that
    // length - 2. Returns the box's new text, or nothing when unchanged.
    std::optional<std::u16string> SetDecimals(int v, int maxLength, const std::u16string& text);

    // A number in the system's separator, halves of the last digit to even.
    std::u16string FormatNumber(double v, int decimals) const;
    std::u16string FormatLength(double mm) const;
    std::u16string FormatValue() const { return FormatLength(value_); }

    // The digits, minus signs, points and decimal separators of the text, in
    // order, read as one decimal number in the system's separator ("0" when
    // there are none); nothing when they do not form one finite number.
    std::optional<double> ExtractNumber(const std::u16string& text) const;
    // The text without thousands separators, blanks and lower-case m; "0"
    // when nothing is left, "-0" when only a minus sign is.
    std::u16string CleanNumber(const std::u16string& text) const;
    std::optional<double> TextValue(const std::u16string& text) const;

    struct Commit {
        enum class Kind { Kept, UnitSwitched, Unreadable, Stored, Refused };
        Kind kind = Kind::Kept;
        std::u16string text;        // what the box shows afterwards
        bool validEntry = false;    // the owner's valid-entry event is due
        bool invalidEntry = false;  // the owner's invalid-entry event is due
        bool beep = false;          // refused without a handler: beep, focus back
    };
    // Enter, or leaving the box. A text that still equals the formatted
    // length commits nothing, so passing through a box never rounds its value.
    Commit CommitEntry(const std::u16string& text, bool hasInvalidHandler);

    struct Edit {
        std::u16string text;
        int caret = 0;  // characters before the caret
    };
    Edit DeleteChar(const std::u16string& text, int caret, bool deleteKey) const;
    // The selection [start, start + length) removed by the box's rule.
    Edit DeleteSelection(const std::u16string& text, int start, int length) const;

private:
    Commit Reject(bool hasInvalidHandler);

    NumberSeparators separators_;
    float value_ = 0;
    bool hasHint_ = false;
    std::u16string hint_;
    TNumberFormat format_ = TNumberFormat::umm;
    double min_ = 0;
    double max_ = 0;
    int8_t decimals_ = -1;
};

}  // namespace zk350

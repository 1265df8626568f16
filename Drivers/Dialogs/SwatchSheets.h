#pragma once
// Swatch sheets of a profile: lines of six ink amounts in hexadecimal and
// measured values ("00,FF,00,00,00,00, C,11.46,16.77,47.31,B58100"), drawn as
// a pair of 24-bit bitmaps of 800 x 1100 (A: black, cyan, magenta; B: yellow,
// orange, green), 18 swatches of 36 pixels to a row at a pitch of 44.

#include <QString>

#include <string>
#include <vector>

#include "Platform/Bitmap.h"

namespace zk350 {

inline constexpr int kSwatchesPerSheet = 432;
inline constexpr int kSwatchSheetWidth = 800;
inline constexpr int kSwatchSheetHeight = 1100;

// The window's built-in list of 334 swatch lines: nine ramps of 17 steps with
// a spacer each, an empty row, black, cyan, magenta and yellow at 00, 60 and
// FF, nine spacers, the six inks at 00 and FF; colour inks scaled down where
// the four (six) amounts would pass 765.
std::vector<std::string> BuiltInSwatchLines();

// The swatch lines of a profile's SWATCHES section, read once: keys 0 to
// COUNT - 1 with text; a COUNT below 0 or above 10000 takes the numbered keys
// that are there, in order. A missing or unreadable file gives none.
std::vector<std::string> ReadProfileSwatches(const std::string& profileFile);

// Builds the pair from up to kSwatchesPerSheet lines with the two titles on
// A; both stay empty for no lines. A line that cannot be read stops its
// swatch at the field that fails.
void MakeSwatchSheetBitmaps(const std::vector<std::string>& lines, const std::string& title1,
                            const std::string& title2, BitmapPtr& A, BitmapPtr& B);

// A text in black ink on a sheet's bitmap A (its blue byte), in the sheet's
// font ("Arial" of cell height 16); y is the top of its line.
struct TSheetText {
    int x, y;
    QString text;
};
void DrawSheetTexts(ZkBitmap& a, const std::vector<TSheetText>& texts);
// The line height of the sheet's font (the text height of "A").
int SheetTextHeight();

}  // namespace zk350

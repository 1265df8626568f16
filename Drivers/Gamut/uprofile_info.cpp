/*
 * Reads what a profile file says about itself from its ini text, and draws pictures that need the
 * profile loaded. The search fills one record per file, scores it against the wanted record and
 * keeps the best path. The gamut and tone-curve pictures go through the shared colour pipeline:
 * the profile is loaded, drawn from, and only then freed, so that order must hold. Unreadable
 * files mostly end in default values or a null picture, while writing the user's GMA set to a
 * missing file throws.
 */
#include "Drivers/Gamut/uprofile_info.h"

#include <cstdlib>
#include <stdexcept>
#include <cstdio>
#include <memory>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QGuiApplication>

#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Platform/Bitmap.h"
#include "Platform/FileSearch.h"
#include "Platform/IniFile.h"
#include "Platform/Paths.h"
#include "Platform/QtApplication.h"
#include "Platform/RegularFile.h"

namespace zk350 {
namespace {

constexpr const char* kSearch = "Search Info";
constexpr const char* kPrinted = "PrintedSettings";

// The cut counts bytes and also applies to the fallback. CompareProfileSearchInfo sees only the
// cut texts, so two names that agree in their first 20 bytes count as equal.
std::string Text20(const TBigIniFile& ini, const char* section, const char* key,
                   const std::string& fallback) {
    return ini.ReadString(section, key, fallback).substr(0, 20);
}

// A missing key is read as empty text, which leaves the fallback in v. The value is parsed as a
// double and narrowed to float only at the end.
float Single(const TBigIniFile& ini, const char* key, double fallback) {
    double v = fallback;
    ParseProfileReal(ini.ReadString(kPrinted, key, ""), v);
    return static_cast<float>(v);
}

constexpr const char* kInfo = "Profile Info";
// Reading and writing share this section name, so what WriteProfileGMA stores is what
// ReadProfileGMA finds.
constexpr const char* kUserGma = "GAM_0";
constexpr int32_t kDiagramSide = 150;

// The profile file a GAM_0 request names: bare names in the host's Profiles
// folder; a ".." part could climb out of any folder, so it names none.
std::string UserGmaPath(const std::string& Path) {
    // An empty name is not completed. It therefore names no file: reading gives the defaults and
    // writing is refused.
    const std::string path = Path.empty() ? Path : CompleteProfileName(Path);
    // Only a whole path part of two dots is refused, with either slash as separator: "a/../b.icc"
    // throws, while "a..b.icc" passes. The test runs on the completed path, but the message shows
    // the path as the caller gave it.
    for (size_t at = 0; (at = path.find("..", at)) != std::string::npos; at += 2) {
        const bool startsPart = at == 0 || path[at - 1] == '/' || path[at - 1] == '\\';
        const bool endsPart = at + 2 == path.size() || path[at + 2] == '/' || path[at + 2] == '\\';
        if (startsPart && endsPart) throw std::runtime_error("Profile path with \"..\": " + Path);
    }
    return path;
}

BitmapPtr NewDiagram() { return MakeBitmap(kDiagramSide, kDiagramSide, 24); }

// Pictures from a folder of downloaded profiles are read only up to this side.
constexpr int kMaxPictureSide = 4096;

// The profile folder's "NotFound.PrvBMP" as a 24-bit bitmap; null when it is
// missing, no readable BMP, or larger than kMaxPictureSide.
ZkBitmap* NotFoundPicture(const std::string& profilePath) {
    const size_t slash = profilePath.find_last_of("/\\");
    // The folder keeps its trailing slash because the file name is appended directly: "a/b.icc"
    // gives "a/", and a bare name gives "./".
    const std::string folder = slash == std::string::npos ? "./" : profilePath.substr(0, slash + 1);
    const std::string name = FindFileNoCase(folder, "NotFound.PrvBMP");
    if (name.empty() || !IsRegularFile(folder + name)) return nullptr;
    QImageReader reader(QString::fromStdString(folder + name), "BMP");
    // The reader takes the size from the picture's header, so an oversized picture is turned away
    // before its pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return nullptr;
    // Converting a null image gives another null image, so one test afterwards covers both a
    // failed read and a failed conversion.
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) return nullptr;
    BitmapPtr bitmap(NewBitmap(image.width(), image.height(), 24));
    if (!bitmap) return nullptr;
    // Copied row by row because the two images may pad their rows differently. RGB888 stores red
    // first and the bitmap blue first, hence the swap of bytes 0 and 2.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        uint8_t* out = RowOf(*bitmap, y);
        for (int x = 0; x < image.width(); ++x, in += 3, out += 3)
            out[0] = in[2], out[1] = in[1], out[2] = in[0];
    }
    return bitmap.release();
}


}  // namespace

// The record is reset and given the working black-generation values before the file is touched.
// Every early return thus leaves a complete record of defaults with Read still false, and the
// later reads can pass the fields themselves as fallbacks.
void ReadProfileSearchInfo(const std::string& Path, TProfileSearchInfo& Info) {
    Info = TProfileSearchInfo{};
    Info.GcrBeginAt = static_cast<float>(CurrentGcr.BeginAt);
    Info.GcrSmoothing = static_cast<float>(CurrentGcr.Smoothing);
    Info.GcrFullAt = static_cast<float>(CurrentGcr.FullAt);
    Info.GcrEffect = static_cast<float>(CurrentGcr.Effect);
    Info.GcrInkLimit = CurrentGcr.InkLimit;
    Info.GcrMode = CurrentGcr.Mode;
    if (!IsRegularFile(Path)) return;
    std::unique_ptr<TBigIniFile> ini;
    try {
        ini = std::make_unique<TBigIniFile>(Path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return;
    }
    Info.Read = true;
    Info.IniText = !ini->ReadSections().empty();
    // The key spellings here are part of the file format. Correcting one would make the lookup
    // miss the key in files that use it and silently return the fallback.
    Info.ProfileCategory = Text20(*ini, kSearch, "Profile_Catagory", "");
    Info.GenericProfile = ini->ReadBool(kSearch, "Generic_Profile", true);
    Info.PrinterCategory = Text20(*ini, kSearch, "PRN_Catagory", "");
    Info.InkSetName = Text20(*ini, kSearch, "INK_Set", "");
    Info.InkCategory = Text20(*ini, kSearch, "INK_Catagory", "");
    Info.MediaCategory = Text20(*ini, kSearch, "MEDIA_Catagory", "");
    Info.OutputCategory = Text20(*ini, kSearch, "Output_Catagory", "CUSTOM");
    // One key for both resolutions: the profiles name no other.
    Info.HasResolution = ini->ValueExists(kPrinted, "XResolution");
    Info.XResolution = ini->ReadInteger(kPrinted, "XResolution", 1);
    Info.YResolution = Info.XResolution;
    Info.GcrBeginAt = Single(*ini, "UCR_X1", Info.GcrBeginAt);
    Info.GcrSmoothing = Single(*ini, "UCR_Y1", Info.GcrSmoothing);
    Info.GcrFullAt = Single(*ini, "UCR_X2", Info.GcrFullAt);
    Info.GcrEffect = Single(*ini, "UCR_Y2", Info.GcrEffect);
    Info.GcrInkLimit = ini->ReadInteger(kPrinted, "UCR_MaxInk", Info.GcrInkLimit);
    Info.GcrMode = ini->ReadInteger(kPrinted, "UCR_MODE", Info.GcrMode);
    Info.InkSetNumber = ini->ReadInteger(kPrinted, "Inkset", 0);
}

// The tests run from the most to the least important, and the first mismatch decides: a candidate
// with another ink-set number scores 0 even if everything after it fits. The generic flag, the
// ink-set name, YResolution and the black-generation values take no part.
int32_t CompareProfileSearchInfo(const TProfileSearchInfo& Wanted,
                                 const TProfileSearchInfo& Candidate) {
    if (Wanted.ProfileCategory != Candidate.ProfileCategory ||
        Wanted.PrinterCategory != Candidate.PrinterCategory)
        return -1;
    if (Wanted.InkSetNumber != Candidate.InkSetNumber) return 0;
    // Widening to 64 bits keeps the difference of two extreme values from overflowing. Against a
    // wanted 720, a candidate of 739 differs by 19 and goes on, while 740 stops here with 1.
    if (std::abs(int64_t{Wanted.XResolution} - Candidate.XResolution) >= 20) return 1;
    if (Wanted.InkCategory != Candidate.InkCategory) return 2;
    if (Wanted.MediaCategory != Candidate.MediaCategory) return 3;
    if (Wanted.OutputCategory != Candidate.OutputCategory) return 4;
    return 5;
}

std::string FindBestMatchingProfile(const TProfileSearchInfo& Wanted) {
    const std::string folder = GetProfileDir();
    std::string best;
    // Starting at -1 and demanding a strictly higher score does two things: a candidate scoring -1
    // is never taken, and the earlier of two equal candidates stays.
    int32_t bestScore = -1;
    for (const std::string& name : FindFilesNoCase(folder, {"*.icc"})) {
        // The name is appended without a separator, so the folder must already end in one.
        const std::string path = folder + name;
        int64_t size = 0;
        // The size is checked before the file is parsed, so a huge file costs no reading.
        if (!IsRegularFile(path, &size) || size > kMaxSearchedProfileBytes) continue;
        TProfileSearchInfo candidate;
        ReadProfileSearchInfo(path, candidate);
        if (!candidate.Read || !candidate.IniText) continue;
        const int32_t score = CompareProfileSearchInfo(Wanted, candidate);
        if (score > bestScore) {
            best = path;
            bestScore = score;
        }
    }
    return best;
}

// The number and order of the lines are fixed whatever the file holds. If the file is missing or
// cannot be opened, ini stays null and each value takes its fallback, but the name line still
// shows the file name. An empty first column continues the label above it.
std::vector<std::string> ReadProfileInfoLines(const std::string& Path) {
    std::unique_ptr<TBigIniFile> ini;
    if (IsRegularFile(Path)) {
        try {
            ini = std::make_unique<TBigIniFile>(Path);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    auto value = [&](const char* key, const char* fallback) {
        return ini ? ini->ReadString(kInfo, key, fallback) : std::string(fallback);
    };
    const size_t slash = Path.find_last_of("/\\");
    const std::string fileName = slash == std::string::npos ? Path : Path.substr(slash + 1);
    return {
        "Desc\t" + value("Profile_Desc", "Generic"),
        "",
        "Name\t" + fileName,
        "Ink\t" + value("Ink_Set", "CMYK ???"),
        "\t" + value("Ink_Type", "Unknown"),
        "\t" + value("Ink_Code", "?"),
        "\t" + value("Ink_Name", "?"),
        "Media\t" + value("Media_Type", "Unknown"),
        "\t" + value("Media_Desc", "?"),
        "\t" + value("Media_Name", "?"),
        "DPI\t" + value("Res", "Normal"),
        "\t" + value("DPI", "?"),
    };
}

// A profile known to have no lookup table returns the substitute picture without being loaded. If
// the table lookup throws, the error is only printed and the profile is loaded and drawn anyway.
ZkBitmap* MakeGamutDiagram(const std::string& Path) {
    if (!IsRegularFile(Path)) return nullptr;
    EnsureQtApplication();
    bool withTable = true;  // also when the table cannot be looked up
    try {
        withTable = !LookupTableOf(Path).empty();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    if (!withTable) return NotFoundPicture(Path);
    LoadProfileByName(Path, false, 0);
    // The plot must be rendered while the profile is loaded. It is a bitmap of its own, so it
    // outlives FreeProfile.
    BitmapPtr plot = RenderGamutPlot(kDiagramSide, kDiagramSide, 0);
    FreeProfile();
    return plot.release();
}

// Builds the new picture completely before deleting the old one, since the old one is still read
// while painting. The caller's pointer is replaced, so other copies of the old pointer are invalid
// afterwards.
void FrameDiagram(uint32_t Color, ZkBitmap*& Bitmap) {
    EnsureQtApplication();
    BitmapPtr framed = NewDiagram();
    QImage canvas = BitmapImage(*framed);
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    canvas.fill(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF));
    {
        QPainter painter(&canvas);
        if (Bitmap) {
            // White is see-through: every other pixel of the old picture is laid over.
            QImage old = BitmapImage(*Bitmap).convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < old.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(old.scanLine(y));
                for (int x = 0; x < old.width(); ++x)
                    if ((row[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0;
            }
            // Drawn unscaled from the top left corner: a larger picture is clipped, and a smaller
            // one leaves the fill colour visible around it.
            painter.drawImage(0, 0, old);
        }
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the given width and height, so
        // subtracting 1 puts the right and bottom edges on the last column and row.
        painter.drawRect(0, 0, kDiagramSide - 1, kDiagramSide - 1);
    }
    DeleteBitmap(Bitmap);
    Bitmap = framed.release();
}

// Samples each curve by sending the inputs 0 to 255 through ApplyCurves, which works on the loaded
// profile. Loading therefore comes first and FreeProfile only after the last curve is drawn.
ZkBitmap* MakeToneCurveBitmap(const std::string& Path) {
    EnsureQtApplication();
    LoadProfileByName(Path, false, 0);
    BitmapPtr bitmap = NewDiagram();
    const int32_t w = bitmap->Width, h = bitmap->Height;
    QImage canvas = BitmapImage(*bitmap);
    // The palette belongs to the running Qt application, so EnsureQtApplication has to come before
    // this.
    canvas.fill(QGuiApplication::palette().color(QPalette::Button));
    {
        QPainter painter(&canvas);
        painter.setPen(QColor(160, 160, 160));
        for (int i = 1; i <= 9; ++i) {
            painter.drawLine(i * w / 10, 0, i * w / 10, h - 1);
            painter.drawLine(0, i * h / 10, w - 1, i * h / 10);
        }
        // Plane order of ApplyCurves: C, M, Y, K, O, G, R, B; -1 is the diagonal.
        struct Curve {
            int plane;
            QColor pen;
        };
        // The table order is the painting order, so the diagonal, listed last, lies over the
        // curves it crosses. Planes 6 and 7 have no entry.
        const Curve curves[] = {{5, QColor(0, 128, 0)},   {4, QColor(255, 0, 0)},
                                {2, QColor(255, 255, 0)}, {1, QColor(128, 0, 128)},
                                {0, QColor(0, 255, 255)}, {3, QColor(0, 0, 0)},
                                {-1, QColor(192, 192, 192)}};
        for (const Curve& c : curves) {
            painter.setPen(c.pen);
            QPoint last;
            for (int32_t i = 0; i <= 255; ++i) {
                // The other planes stay at 0, so each sample shows one ink on its own.
                int32_t v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
                int32_t out = i;
                if (c.plane >= 0) {
                    v[c.plane] = i;
                    ApplyCurves(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
                    out = v[c.plane];
                }
                // The output runs along x and the input up y, with a margin that keeps the curve
                // off the frame. With a side of 150, input 0 and output 0 give (2, 148), and 255
                // for both gives (148, 2).
                const QPoint p((w - 4) * out / 255 + 2, h - i * (h - 4) / 255 - 2);
                if (i > 0) painter.drawLine(last, p);
                last = p;
            }
        }
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, w - 1, h - 1);
    }
    FreeProfile();
    return bitmap.release();
}

// Unlike WriteProfileGMA, this accepts a missing profile and fills Set with defaults. A path with
// a ".." part still throws.
void ReadProfileGMA(const std::string& Path, TGMASettings& Set) {
    const std::string path = UserGmaPath(Path);
    if (!IsRegularFile(path)) {
        // A missing profile reads as an empty one: the section's defaults.
        const TBigIniFile empty("");
        ReadGMASection(Set, kUserGma, empty);
        return;
    }
    ReadGMASection(Set, kUserGma, path);
}

void WriteProfileGMA(const std::string& Path, const TGMASettings& Set) {
    const std::string path = UserGmaPath(Path);
    // Refusing here keeps a mistyped name from creating a file that holds a GMA section and no
    // profile.
    if (!IsRegularFile(path)) throw std::runtime_error("No profile file to write to: " + Path);
    WriteGMASection(Set, kUserGma, path);
}

}  // namespace zk350

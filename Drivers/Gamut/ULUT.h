// The loaded colour profile: its module-wide state, loading and freeing, the
// choice of a GMA set by rendering intent, and the host's events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Drivers/Gamut/GAMUT_TRANSFORM.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "zk350/plugin.h"

namespace zk350 {

// Full path of the profile loaded last (kept by FreeProfile).
extern std::string ProfileFileName;
// Set by LoadProfile, cleared by FreeProfile.
extern bool ProfileLoaded;
// The lookup table of the loaded profile, or none.
extern std::unique_ptr<TGamutTransform> CurrentGamutTransform;

// Prints a bitmap (event 2) or opens the settings (event 3).
using TPrintCallback = void (*)(int32_t Event, ZkBitmap* Bitmap, int32_t XDpi, int32_t YDpi);
extern TPrintCallback PrintCallback;

// Page width and height in millimetres x 1000.
struct TMediaSizePair {
    int32_t Width;
    int32_t Height;
};
extern TMediaSizePair MediaSizePair;

// The host's main window, as the host sent it (event 100).
extern int64_t MainWindowHandle;

// The unit's start-up step: no profile, no tables, no callback, the media
// size pair 200000 x 290000. Tests call it to put the state back.
void InitProfileState();
// The unit's finalisation: the profile freed and its name forgotten.
void FinalizeProfileState();

// A bare profile name stands for the file of that name in the host folder's
// Profiles/ folder; other names are kept.
std::string CompleteProfileName(const std::string& Name);

// Loads a colour profile (length-prefixed name of up to 255 characters): its
// gamut boundary, paper white and black point, GMA_0 as the current GMA set,
// ink curves (from the profile for gamma 0, else 255 (i/255)^gamma) and
// black-generation tables, and with WithLut its lookup-table file. The file
// is read once, and checked before anything changes, so a failure leaves the
// profile loaded before as it was. A missing file loads as an empty one; a
// damaged gamut boundary loads as the default sphere with a message; a lookup
// table it names that cannot be used (missing, another size, another format)
// is a failure (ELookupTableError, naming the file and the reason).
// Its address goes into the log ini.
void LoadProfile(const uint8_t* Name, uint8_t WithLut, double Gamma);
// The same for a name held as text.
void LoadProfileByName(const std::string& Name, bool WithLut, double Gamma);

// The GMA part of a load: ProfileFileName, the gamut boundary, paper white and
// black point, and GMA_0 as the current set; the tables, the lookup table and
// ProfileLoaded stay. Read whole and checked first, so a damaged GMA_0 throws
// and changes nothing.
void LoadGMAProfile(const std::string& Name);

// Releases the lookup table and the ink tables; ProfileLoaded := false.
void FreeProfile();

// Reads the lookup-table file (when it exists) as the current table; a file
// that cannot be used leaves none.
void LoadGamutTransformFile(const std::string& Path);

// The lookup-table file a profile names, found as LoadProfile finds it (the
// key CIECAM97LUT of "Lookup Tables", else the profile's name with ".LUT"
// when that file exists); empty for none. Throws when the profile cannot be read.
std::string LookupTableOf(const std::string& ProfilePath);

class TBigIniFile;
// A real of a profile (a period or a comma before the decimals); "nan" and
// "inf" read as such. False for a text that is no number.
bool ParseProfileReal(std::string Text, double& Value);

// Replaces Table by the key's 256 comma- or blank-separated integers (the
// low 8 bits of each); an item that is not an integer as ini files hold one
// (ParseIniInteger) makes it the identity;
// a missing key or another count of items leaves it as it was.
void ReadTable256(const TBigIniFile& Ini, const std::string& Section, const std::string& Key,
                  TToneTable& Table);

// CurrentGMA := Set.
void SetCurrentGMA(const TGMASettings& Set);
// Fills Set from the first existing section GMA_0 .. GMA_20 of the profile
// loaded last whose RI# is Intent, else from GMA_0 (without a profile: the
// default set).
void SelectGMAByIntent(TGMASettings& Set, int32_t Intent);
void LoadGMAForIntent(TGMASettings& Set, int32_t Intent);

void SetGmaWindowCallback(TPrintCallback Callback);
// Code 1: MediaSizePair := (First, Second), true. Code 100: First is the
// host's main window, false. Other codes: nothing, false.
bool GmaEvent(int32_t Code, int64_t First, int64_t Second, int64_t Third = 0);

}  // namespace zk350

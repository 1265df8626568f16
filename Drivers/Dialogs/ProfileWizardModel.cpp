/*
 * Holds the wizard's data apart from its window: built-in pick lists, the conversion of typed
 * texts into a request with a summary, and an ini section that remembers lists and contact fields.
 * Load starts from Defaults and lays stored values over them through TStoredValues, Read and
 * ReadList; Save writes the same keys back through WriteList and Stored. The two sides must agree
 * on key names and quoting, since a key that is not found silently gives the fallback.
 * CollectProfileRequest and LearnedEntries work on what they are given and touch no file.
 */
#include "Drivers/Dialogs/ProfileWizardModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "Platform/IniFile.h"

namespace zk350 {
namespace {

constexpr const char* kSection = "InkSets";
// Far beyond what a user types in; a larger file or list is a damaged one.
constexpr off_t kMaxIniSize = 8 << 20;
constexpr int kMaxEntries = 10000;

// The items are read as UTF-8, which CONDÉ WF3600 depends on.
template <size_t N>
QStringList ToList(const std::array<const char*, N>& items) {
    QStringList list;
    for (const char* s : items) list << QString::fromUtf8(s);
    return list;
}

// Stored values are quoted so that leading and trailing blanks survive; line
// breaks cannot be kept in an ini line and become blanks.
std::string Stored(const QString& text) {
    // Quotes inside the text are not escaped, since Unquoted takes off just the outer pair: Blue
    // "X" is stored as "Blue "X"" and loses nothing when that pair goes.
    QString t = text;
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
    return "\"" + t.toStdString() + "\"";
}

// A stored value without the quotes it was written with.
QString Unquoted(std::string v) {
    // The length test keeps a lone quote mark, which is both first and last character, from being
    // taken for a pair. Text without an outer pair passes unchanged.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return QString::fromStdString(v);
}

// The section's values by key without regard to letter case; the first wins.
class TStoredValues {
public:
    // The section is read once into a hash map, so a list of thousands of entries costs one lookup
    // each. try_emplace leaves an existing key alone, which is how the first one wins.
    explicit TStoredValues(const TBigIniFile& ini) {
        for (auto& [key, value] : ini.ReadSectionValues(kSection)) values_.try_emplace(Lower(key), value);
    }
    // Gives a null pointer for a missing key, so that callers can tell it from an empty value. The
    // pointer is good as long as this object lives, as the map does not change after construction.
    const std::string* Find(const std::string& key) const {
        const auto it = values_.find(Lower(key));
        return it == values_.end() ? nullptr : &it->second;
    }

private:
    static std::string Lower(std::string s) {
        // tolower is undefined for most negative values, which a plain char above 127 can have,
        // hence the cast.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    std::unordered_map<std::string, std::string> values_;
};

// A key stored with an empty value gives empty text; only a missing key gives the fallback.
QString Read(const TStoredValues& ini, const std::string& key, const QString& fallback) {
    const std::string* v = ini.Find(key);
    return v ? Unquoted(*v) : fallback;
}

// A list is taken whole or not at all: with a count of 3 and entries .0 and .2 but no .1, the
// fallback comes back. A count of 0 is valid and gives an empty list.
QStringList ReadList(const TStoredValues& ini, const std::string& name, const QStringList& fallback) {
    const std::string* count = ini.Find(name + ".Count");
    if (!count) return fallback;
    const std::optional<int32_t> n = ParseIniInteger(*count);
    if (!n || *n < 0 || *n > kMaxEntries) return fallback;
    QStringList list;
    list.reserve(*n);
    for (int32_t i = 0; i < *n; ++i) {
        const std::string* v = ini.Find(name + "." + std::to_string(i));
        if (!v) return fallback;
        list << Unquoted(*v);
    }
    return list;
}

// The entries Dye and Resin are written as a .Count of 2, then .0 and .1 in quotes, the form
// ReadList looks for.
void WriteList(TBigIniFile& ini, const std::string& name, const QStringList& list) {
    ini.WriteInteger(kSection, name + ".Count", static_cast<int32_t>(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        ini.WriteString(kSection, name + "." + std::to_string(i), Stored(list[i]));
}

// Pads to 14 characters so that the summary's values line up; Name gets ten blanks.
QString Padded(const char* label) { return QString::fromLatin1(label).leftJustified(14, u' '); }

}  // namespace

// The size is also declared in the header, so both must change with the list. Too many items do
// not compile, but too few leave null pointers at the end, which ToList would turn into empty
// entries.
const std::array<const char*, 96> PrinterModelItems = {{
    "ACCUPLOT 3800", "ACCUPLOT 4300", "AUTOTYPE ASPECT SERIES ", "CALCOMP CRYSTALJET ",
    "CALCOMP TECHJET 500 ", "CANON BJC-8500", "CANON BJ-W9000", "COLORSPAN DISPLAYMAKER ESPRIT ",
    "COLORSPAN DISPLAYMAKER FABRIJET XII ", "COLORSPAN DISPLAYMAKER MACH 12 ",
    "COLORSPAN DISPLAYMAKER SERIES XII ", "CONDÉ WF3600", "DURST LAMBDA ", "ENCAD CHROMA 24",
    "ENCAD NOVACUT", "ENCAD NOVAJET 500", "ENCAD NOVAJET 505", "ENCAD NOVAJET 600",
    "ENCAD NOVAJET 600E", "ENCAD NOVAJET 630", "ENCAD NOVAJET 700", "ENCAD NOVAJET 736",
    "ENCAD NOVAJET 750", "ENCAD NOVAJET 850", "ENCAD NOVAJET 880", "ENCAD NOVAJET I",
    "ENCAD NOVAJET II", "ENCAD NOVAJET III", "ENCAD NOVAJET IV", "ENCAD NOVAJET PRO",
    "ENCAD NOVAJET PRO 50", "ENCAD NOVAJET PRO 600", "ENCAD NOVAJET PRO 600E",
    "EPSON STYLUS COLOR 3000 ", "EPSON STYLUS PRO 5000 ", "EPSON STYLUS PRO 5500 ",
    "EPSON STYLUS PRO 7000/7500 ", "EPSON STYLUS PRO 9000/9500 ", "EPSON STYLUS PRO 10000 ",
    "EPSON STYLUS PRO 10000CF ", "FUJI CPP-54 ", "GRAPHTEC JX1060", "GRAPHTEC JX1130",
    "GRAPHTEC JX2000", "GRAPHTEC JX2100", "GRAPHTEC JX2150", "HP DESIGNJET 1050C/1055CM",
    "HP DESIGNJET 2000CP/2500CP/2800CP ", "HP DESIGNJET 3000CP/3500CP/3800CP ",
    "HP DESIGNJET 350C/650C ", "HP DESIGNJET 430", "HP DESIGNJET 500 ", "HP DESIGNJET 5000",
    "HP DESIGNJET 800 ", "HP DESINGJET 750C/755CM ", "INCA EAGLE ", "MIMAKI JV-1300 ",
    "MIMAKI JV2-130 ", "MIMAKI JV2-180 ", "MIMAKI JV2-130II ", "MIMAKI JV2-160II ",
    "MIMAKI JV2-180II", "MIMAKI JV4 ", "MIMAKI JV-900 ", "MIMAKI TIJ-50 ", "MIMAKI TX2-1600 ",
    "NUR FRESCO SERIES ", "NUR SALSA SERIES ", "OYO TECHSTYLER ", "PRISMJET 38", "PRISMJET 46",
    "PRISMJET 62", "QUARNEL ZH90", "QUARNEL ZK210", "QUARNEL ZK360", "QUARNEL ZK480",
    "QUARNEL ZP90", "ROLAND CJ400", "ROLAND CJ500", "ROLAND CJ42", "ROLAND CJ52", "ROLAND FJ42",
    "ROLAND FJ52", "ROLAND FJ400", "ROLAND FJ500", "ROLAND FJ600", "ROLAND PC12", "ROLAND PC50",
    "ROLAND PC60", "ROLAND PC600", "ROLAND SC", "ROLAND SC500", "SCITEX SPRINTER ",
    "SELEX SG-950 ", "XEROX 8900 SERIES", "ZBE CHROMIRA ",
}};
const std::array<const char*, 5> InkTypeItems = {{"Custom", "Pigment", "Dye", "Resin", "Toner"}};
const std::array<const char*, 3> MediaTypeItems = {{"GLOSS", "SEMIGLOSS", "MATTE"}};
const std::array<const char*, 17> MediaDescItems = {{
    "Acrylic", "Banner", "Canvas", "Cloth", "Cotton", "Foam", "Paper - Gloss", "Paper - Hi-Gloss",
    "Paper - Matte", "Paper - Semi-Gloss", "Polyester", "Silk", "Tarpaulin", "Vinyl - Clear",
    "Vinyl - Gloss", "Vinyl - Matte", "Wet Strength Bond"}};

TProfileRequest ProfileWizardRequest{};

// The request is filled before the check, so it is overwritten even when the result is false.
bool CollectProfileRequest(const TProfileWizardTexts& t, TProfileRequest& r, QStringList& memo) {
    SetRequestField(r.BusinessName, t.BusinessName);
    SetRequestField(r.Contact, t.Contact);
    SetRequestField(r.Address1, t.Address1);
    SetRequestField(r.Address2, t.Address2);
    SetRequestField(r.CityZip, t.CityZip);
    SetRequestField(r.Phone, t.Phone);
    SetRequestField(r.Fax, t.Fax);
    SetRequestField(r.Email, t.Email);
    SetRequestField(r.Printer, t.Printer);
    SetRequestField(r.PrnType, t.PrnType);
    SetRequestField(r.Resolution, t.Resolution);
    SetRequestField(r.InkType, t.InkType);
    SetRequestField(r.InkSetName, t.InkSetName);
    SetRequestField(r.MediaType, t.MediaType);
    SetRequestField(r.InkMaker, t.InkMaker);
    SetRequestField(r.InkBrand, t.InkBrand);
    SetRequestField(r.InkCode, t.InkCode);
    SetRequestField(r.MediaMaker, t.MediaMaker);
    SetRequestField(r.MediaDesc, t.MediaDesc);
    SetRequestField(r.MediaBrand, t.MediaBrand);
    SetRequestField(r.MediaCode, t.MediaCode);
    memo.clear();
    if (r.BusinessName[0] == 0 || r.Email[0] == 0) {
        memo << QString::fromLatin1(MissingFieldsText);
        return false;
    }
    // InkSetName is copied into the request but has no row here, so 21 fields make 20 lines. The
    // rows point into the request, so the summary shows the texts as cut, not as typed.
    const std::pair<const char*, const TRequestField*> rows[] = {
        {"Name", &r.BusinessName}, {"Contact", &r.Contact},     {"Address", &r.Address1},
        {"Address", &r.Address2},  {"City,Zip", &r.CityZip},    {"Phone", &r.Phone},
        {"Fax", &r.Fax},           {"Email", &r.Email},         {"Printer", &r.Printer},
        {"PrnType", &r.PrnType},   {"Resolution", &r.Resolution}, {"InkType", &r.InkType},
        {"MediaType", &r.MediaType}, {"InkMaker", &r.InkMaker}, {"InkBrand", &r.InkBrand},
        {"InkCode", &r.InkCode},   {"MediaMaker", &r.MediaMaker}, {"MediaDesc", &r.MediaDesc},
        {"MediaBrand", &r.MediaBrand}, {"MediaCode", &r.MediaCode},
    };
    for (const auto& [label, field] : rows) memo << Padded(label) + u'\t' + RequestFieldText(*field);
    return true;
}

// The duplicate test minds letter case and the sorting does not: with Epson in the list, EPSON is
// still added, and which of the two comes first is not fixed. The list is sorted even when nothing
// is added.
QStringList LearnedEntries(QStringList entries, const QString& text) {
    if (!text.isEmpty() && !entries.contains(text)) entries << text;
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return entries;
}

// Ink makers and media makers have no built-in entries and start empty.
TProfileWizardStore TProfileWizardStore::Defaults() {
    TProfileWizardStore s;
    s.InkTypes = ToList(InkTypeItems);
    s.MediaDescs = ToList(MediaDescItems);
    s.MediaTypes = ToList(MediaTypeItems);
    s.PrinterModels = ToList(PrinterModelItems);
    return s;
}

TProfileWizardStore TProfileWizardStore::Load(const std::string& path) {
    TProfileWizardStore s = Defaults();
    // Turns away anything but a regular file of at most 8 MiB before it is opened; stat follows
    // links, so a link to such a file is accepted.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxIniSize)
        return s;
    try {
        const TBigIniFile file(path);
        const TStoredValues ini(file);
        // Each call passes the default already in s, so damage to one list leaves the others as
        // stored.
        s.InkMakers = ReadList(ini, "comboinkmaker.Items", s.InkMakers);
        s.InkTypes = ReadList(ini, "comboInkType.Items", s.InkTypes);
        s.MediaDescs = ReadList(ini, "combomediadesc.Items", s.MediaDescs);
        s.MediaMakers = ReadList(ini, "combomediamaker.Items", s.MediaMakers);
        s.MediaTypes = ReadList(ini, "combomediatype.Items", s.MediaTypes);
        s.PrinterModels = ReadList(ini, "comboPrinterModel.Items", s.PrinterModels);
        // The fixed lists cannot be emptied by the user: an empty one is damage.
        if (s.InkTypes.isEmpty()) s.InkTypes = ToList(InkTypeItems);
        if (s.MediaTypes.isEmpty()) s.MediaTypes = ToList(MediaTypeItems);
        s.Address1 = Read(ini, "editaddress1.Text", s.Address1);
        s.Address2 = Read(ini, "editaddress2.Text", s.Address2);
        s.BusinessName = Read(ini, "editBusinessname.Text", s.BusinessName);
        s.City = Read(ini, "editcity.Text", s.City);
        s.Contact = Read(ini, "editcontact.Text", s.Contact);
        s.Email = Read(ini, "editemail.Text", s.Email);
        s.Fax = Read(ini, "editfax.Text", s.Fax);
        s.Phone = Read(ini, "editphone.Text", s.Phone);
    } catch (const std::exception&) {
        // Some fields of s may already hold stored values here, so fresh defaults are returned
        // instead of a mixture.
        return Defaults();
    }
    return s;
}

void TProfileWizardStore::Save(const std::string& path) const {
    TBigIniFile ini(path);
    // Clears the old entries first: a list that went from five entries to three would otherwise
    // keep .3 and .4 in the file.
    ini.EraseSection(kSection);
    WriteList(ini, "comboinkmaker.Items", InkMakers);
    WriteList(ini, "comboInkType.Items", InkTypes);
    WriteList(ini, "combomediadesc.Items", MediaDescs);
    WriteList(ini, "combomediamaker.Items", MediaMakers);
    WriteList(ini, "combomediatype.Items", MediaTypes);
    WriteList(ini, "comboPrinterModel.Items", PrinterModels);
    ini.WriteString(kSection, "editaddress1.Text", Stored(Address1));
    ini.WriteString(kSection, "editaddress2.Text", Stored(Address2));
    ini.WriteString(kSection, "editBusinessname.Text", Stored(BusinessName));
    ini.WriteString(kSection, "editcity.Text", Stored(City));
    ini.WriteString(kSection, "editcontact.Text", Stored(Contact));
    ini.WriteString(kSection, "editemail.Text", Stored(Email));
    ini.WriteString(kSection, "editfax.Text", Stored(Fax));
    ini.WriteString(kSection, "editphone.Text", Stored(Phone));
    ini.UpdateFile();
    ::chmod(path.c_str(), 0600);
}

std::string ProfileWizardIniPath() { return PrivateProfilePath("profilewiz.ini"); }

}  // namespace zk350

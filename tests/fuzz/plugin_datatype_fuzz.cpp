// One value of the settings block set from a text, for any identifier, in
// the C locale through the export and in other locales through the unit.
// Holds: a refused text changes nothing; an accepted one changes only its
// own value, the value reads back as set (texts whole, integers as their
// decimal value, page sizes as whole numbers); every text the module
// reports is accepted back and changes nothing.
#include <QLocale>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "Drivers/Plugin/SettingsExchange.h"
#include "Drivers/Print/uprintcontroller.h"
#include "FuzzSupport.h"
#include "Platform/ShortString.h"
#include "zk350/plugin.h"

using namespace zk350;
using zk350::fuzz::Input;

namespace {

struct Field {
    size_t offset, size;
};

// The bytes a value occupies in the block; none for identifiers without one.
std::optional<Field> FieldOf(int32_t id) {
    switch (id) {
    case 10:
        return Field{offsetof(TPluginSettings, ProfilePath), sizeof(TPluginSettings::ProfilePath)};
    case 14:
        return Field{offsetof(TPluginSettings, OutputFile), sizeof(TPluginSettings::OutputFile)};
    case 15: return Field{offsetof(TPluginSettings, QueueIndex), 4};
    case 17: return Field{offsetof(TPluginSettings, XDpi), 4};
    case 18: return Field{offsetof(TPluginSettings, YDpi), 4};
    case 19: return Field{offsetof(TPluginSettings, PageWidthMm), 4};
    case 20: return Field{offsetof(TPluginSettings, PageHeightMm), 4};
    case 21: return Field{offsetof(TPluginSettings, Gma), sizeof(TGMASettings)};
    default: return std::nullopt;
    }
}

void ExpectOnlyFieldChanged(const TPluginSettings& before, int32_t id, const char* what) {
    const auto* a = reinterpret_cast<const uint8_t*>(&before);
    const auto* b = reinterpret_cast<const uint8_t*>(&PluginSettings);
    const std::optional<Field> f = FieldOf(id);
    for (size_t i = 0; i < sizeof before; ++i) {
        if (f && i >= f->offset && i < f->offset + f->size) continue;
        FUZZ_CHECK(a[i] == b[i], std::string(what) + ": identifier " + std::to_string(id) +
                                     " changed byte " + std::to_string(i));
    }
}

// Optional sign, then digits only.
std::optional<long long> Decimal(const std::string& t) {
    size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        v = v * 10 + (t[i] - '0');
        if (v > (1ll << 40)) v = 1ll << 40;  // beyond any int32 either way
    }
    return t[0] == '-' ? -v : v;
}

bool Set(int32_t id, const std::string& text, const QLocale* locale) {
    if (locale) return SetPluginDatatype(id, text, *locale);
    const std::vector<uint8_t> arg = fuzz::ShortText(text);
    return Set_Plugin_Datatype(id, arg.data()) != 0;
}

std::string Get(int32_t id, const QLocale* locale) {
    if (locale) return GetPluginDatatype(id, *locale);
    uint8_t out[256];
    Get_Plugin_Datatype(id, out);
    return ReadShortString(out, 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    // Every input starts from the block of a fresh start.
    static const TPluginSettings initial = [] {
        Initialize_Plugin();
        return PluginSettings;
    }();
    PluginSettings = initial;
    static const QLocale locales[] = {QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::French, QLocale::France),
                                      QLocale(QLocale::English, QLocale::UnitedStates)};
    Input in(data, size);
    const uint8_t pick = in.Byte();
    const QLocale* locale = pick % 4 == 0 ? nullptr : &locales[pick % 4 - 1];
    const int32_t id = in.Bool() ? in.Take<int32_t>() : in.Range(9, 24);
    const std::string text = in.Text();

    const TPluginSettings before = PluginSettings;
    const bool accepted = Set(id, text, locale);
    if (!accepted) {
        FUZZ_CHECK(std::memcmp(&before, &PluginSettings, sizeof before) == 0,
                   "a refused text changed the block");
    } else {
        ExpectOnlyFieldChanged(before, id, "accepted text");
        const TPluginSettings& s = PluginSettings;
        if (id == 10 || id == 14) {
            const uint8_t* field = id == 10 ? s.ProfilePath : s.OutputFile;
            FUZZ_CHECK(Get(id, locale) == text, "text did not read back");
            bool clear = true;
            for (size_t i = 1 + text.size(); i < 256; ++i) clear = clear && field[i] == 0;
            FUZZ_CHECK_NAMED("fixed-field-clear", clear, "old characters stay after the text");
        } else if (id == 15 || id == 17 || id == 18) {
            const std::optional<long long> v = Decimal(text);
            FUZZ_CHECK(v && *v >= INT32_MIN && *v <= INT32_MAX,
                       "\"" + text + "\" taken as an integer");
            const int32_t field = id == 15 ? s.QueueIndex : id == 17 ? s.XDpi : s.YDpi;
            FUZZ_CHECK(field == *v, "integer did not read back");
        } else if (id == 19 || id == 20) {
            const float v = id == 19 ? s.PageWidthMm : s.PageHeightMm;
            FUZZ_CHECK(std::isfinite(v) && std::nearbyint(v) == v,
                       "page size " + std::to_string(v) + " is not a whole number");
        }
    }

    // What the module reports is taken back unchanged.
    for (const int32_t reported : {10, 14, 15, 17, 18, 19, 20}) {
        const TPluginSettings now = PluginSettings;
        const std::string shown = Get(reported, locale);
        const bool back = Set(reported, shown, locale);
        const bool same = std::memcmp(&now, &PluginSettings, sizeof now) == 0;
        const std::string what =
            "identifier " + std::to_string(reported) + " reported \"" + shown + "\"";
        if (reported == 19 || reported == 20)
            FUZZ_CHECK_NAMED("datatype-reported-accepted", back && same,
                             what + " and it was not taken back");
        else
            FUZZ_CHECK(back && same, what + " and it was not taken back");
        PluginSettings = now;
    }
    return 0;
}

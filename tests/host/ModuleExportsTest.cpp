// The built module as a host sees it: exactly the 32 exports, nothing else.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <set>
#include <string>

namespace {

// Loads the built module with dlopen and holds the names it exports against a fixed list. Each
// listed name must resolve through dlsym, and the list as a set must equal what
// DefinedDynamicSymbols reads from the loaded image, so a lost export and an additional one both
// fail. That function finds the symbol, string and hash tables through the link map's dynamic
// section, works out the symbol count from a hash table, and filters the entries.
const char* const kExports[] = {
    "Query_Printer",       "Initialize_Plugin",    "Plugin_Load_Profile",  "Plugin_Free_Profile",
    "Set_Plugin_Preview",  "Finalize_Plugin",      "Set_Plugin_Data",      "Get_Plugin_Data",
    "Choose_Plugin_Data",  "Set_Plugin_Datatype",  "Get_Plugin_Datatype",  "Get_GMA_Data",
    "Get_GMA_Desc",        "Get_Plugin_Settings",  "Plugin_Rip_BMP",       "Prepare_PrintJob",
    "Finalize_PrintJob",   "Insert_SpotColor",     "Force_InkColor",       "Plugin_SpoolPrintJob",
    "Plugin_OpenPrinter",  "Plugin_StartDoc",      "Plugin_StartPage",     "Plugin_StartCut",
    "Plugin_EndCut",       "Plugin_EndPage",       "Plugin_EndDoc",        "Plugin_ClosePrinter",
    "Plugin_PrintRow",     "Plugin_PrintVector",   "Plugin_Status",        "Plugin_CustomEvent"};

// Names of the functions and objects the module defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(void* handle) {
    link_map* map = nullptr;
    std::set<std::string> names;
    // An empty set is the answer to a failure here or below; it can't equal the expected names, so
    // the test fails and doesn't pass by accident.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return names;
    const ElfW(Sym)* symtab = nullptr;
    const char* strtab = nullptr;
    const ElfW(Word)* hash = nullptr;
    const uint32_t* gnuHash = nullptr;
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_SYMTAB) symtab = reinterpret_cast<const ElfW(Sym)*>(d->d_un.d_ptr);
        if (d->d_tag == DT_STRTAB) strtab = reinterpret_cast<const char*>(d->d_un.d_ptr);
        if (d->d_tag == DT_HASH) hash = reinterpret_cast<const ElfW(Word)*>(d->d_un.d_ptr);
        if (d->d_tag == DT_GNU_HASH) gnuHash = reinterpret_cast<const uint32_t*>(d->d_un.d_ptr);
    }
    if (!symtab || !strtab) return names;
    // The dynamic section has no entry for the number of symbols, so it has to come from one of
    // the two hash tables.
    size_t count = 0;
    if (hash) {
        // The second word of a DT_HASH table is its chain count, which equals the number of symbol
        // table entries.
        count = hash[1];
    } else if (gnuHash) {
        const uint32_t nbuckets = gnuHash[0], symoffset = gnuHash[1], bloomSize = gnuHash[2];
        // Four header words come first, then the bloom filter in address-sized words: on a 64-bit
        // system a bloomSize of 4 puts the buckets at word 4 + 4 * 2 = 12.
        const uint32_t* buckets =
            gnuHash + 4 + bloomSize * (sizeof(ElfW(Addr)) / sizeof(uint32_t));
        const uint32_t* chain = buckets + nbuckets;
        uint32_t last = 0;
        for (uint32_t i = 0; i < nbuckets; ++i) last = std::max(last, buckets[i]);
        // The largest bucket value is where the last chain starts; a set low bit marks the chain's
        // end. With symoffset 5 and last 40, the scan begins at chain[35]; if chain[37] is the
        // first odd word, last becomes 42 and the count 43.
        if (last >= symoffset) {
            while (!(chain[last - symoffset] & 1)) ++last;
        }
        count = last + 1;
    }
    for (size_t i = 0; i < count; ++i) {
        const ElfW(Sym)& s = symtab[i];
        // Undefined entries are the module's imports, not its exports.
        if (s.st_shndx == SHN_UNDEF || s.st_name == 0) continue;
        const int bind = ELF64_ST_BIND(s.st_info);
        const int type = ELF64_ST_TYPE(s.st_info);
        if (bind == STB_LOCAL || (type != STT_FUNC && type != STT_OBJECT)) continue;
        names.insert(strtab + s.st_name);
    }
    return names;
}

TEST(ModuleExports, ExactlyTheThirtyTwoExportsAreVisible) {
    void* handle = dlopen(ZK350_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : kExports) EXPECT_NE(dlsym(handle, name), nullptr) << name;

    std::set<std::string> expected(std::begin(kExports), std::end(kExports));
    std::set<std::string> defined = DefinedDynamicSymbols(handle);
    EXPECT_EQ(defined, expected);
    dlclose(handle);
}

}  // namespace

/*
 * Loads a driver module with dlopen, looks its entry points up by name and keeps them as function
 * pointers for the host to call. Construction goes from path to handle to the required
 * Query_Printer export and stops at the first failure, leaving the reason in LoadError unless the
 * name was empty. A module that passes becomes Valid and is sent datatype 23, which destruction
 * sends again with an empty text before unloading. The steps report to a debug log that switches
 * itself off once a line cannot be written.
 */
#include "Drivers/Plugin/PluginObject.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Drivers/Plugin/SettingsExchange.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"

namespace zk350 {

bool DebugLogEnabled = false;
std::string DebugLogFileName;

namespace {

// A single write may accept just part of the text, so the loop goes on behind the bytes already
// taken: if 10 of 50 go out, the next call offers the other 40. A call interrupted by a signal is
// repeated, while another error or a call that takes nothing ends with false.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file as an absolute canonical path, or "" when there is no regular file of that name.
// dlopen with a bare name would search the library path instead of the named file.
std::string CanonicalModulePath(const std::string& fileName) {
    if (fileName.empty()) return {};
    char resolved[PATH_MAX];
    if (!::realpath(fileName.c_str(), resolved)) return {};
    struct stat st {};
    if (::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return resolved;
}

// The cast takes its type from the field passed in, so field and export must agree in signature. A
// missing export leaves the field null, and callers have to test it before the call, as
// SetDatatype does.
template <class F>
void Resolve(void* handle, const char* name, F& entry) {
    entry = reinterpret_cast<F>(::dlsym(handle, name));
}

}  // namespace

std::string HexAddress(const void* Address) {
    char text[2 * sizeof(void*) + 1];
    // Two digits for each byte of a pointer, padded with zeros: on 64-bit, 0x1F2 becomes
    // 00000000000001F2. The array has one place more for the terminator.
    std::snprintf(text, sizeof text, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Address)));
    return text;
}

void DebugLog(const std::string& Text) {
    if (!DebugLogEnabled) return;
    // A lone "-" stands for a separator line of 49 dashes.
    const std::string line = (Text == "-" ? std::string(49, '-') : Text) + "\n";
    bool ok = false;
    if (!DebugLogFileName.empty()) {
        // The file is opened and closed again for each line, so no descriptor stays open between
        // calls. O_NOFOLLOW makes the open fail when the name itself is a symbolic link, and mode
        // 0600 applies just when the file is created here.
        const int fd = ::open(DebugLogFileName.c_str(),
                              O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ok = WriteAll(fd, line) && ::fsync(fd) == 0;
            ok = (::close(fd) == 0) && ok;
        }
    }
    if (!ok) {
        // Switched off before the message, so a failing log is reported once and calls that arrive
        // while the box is open return at once.
        DebugLogEnabled = false;
        ShowMessage("Unable to append to Debug Log.");
    }
}

TPluginObject::TPluginObject(const std::string& Name) {
    DebugLog(" Create Plugin: " + Name);
    const std::string path = CanonicalModulePath(Name);
    if (path.empty()) {
        // An empty name is a legitimate way to load nothing and sets no error. For other names,
        // stat is called again to tell a missing or unreachable file from one that exists but is
        // not regular.
        if (!Name.empty()) {
            struct stat st {};
            LoadError = ::stat(Name.c_str(), &st) != 0 ? std::strerror(errno) : "not a regular file";
        }
        return;
    }
    // RTLD_NOW makes a module with unresolved functions fail here instead of at a later call, and
    // RTLD_LOCAL keeps its symbols from satisfying other libraries.
    Handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    DebugLog(" LoadLib: " + std::to_string(reinterpret_cast<uintptr_t>(Handle)));
    if (!Handle) {
        const char* why = ::dlerror();
        LoadError = why ? why : "the file cannot be loaded";
        // Drops a leading path from the loader's text: "/opt/a.so: invalid ELF header" becomes
        // "invalid ELF header".
        if (LoadError.rfind(path + ": ", 0) == 0) LoadError.erase(0, path.size() + 2);
        return;
    }
    FileName = Name;
    Resolve(Handle, "Query_Printer", Query_Printer);
    if (!Query_Printer) {
        // Handle and FileName stay set on this way out although Valid is false; the destructor
        // still closes the handle.
        LoadError = "the module does not export Query_Printer";
        return;
    }
    Valid = true;
    DebugLog(" Valid");
    Resolve(Handle, "Initialize_Plugin", Initialize_Plugin);
    DebugLog("-@Initialize_Plugin= " + HexAddress(reinterpret_cast<void*>(Initialize_Plugin)));
    Resolve(Handle, "Plugin_Load_Profile", Plugin_Load_Profile);
    Resolve(Handle, "Plugin_Free_Profile", Plugin_Free_Profile);
    Resolve(Handle, "Set_Plugin_Preview", Set_Plugin_Preview);
    Resolve(Handle, "Finalize_Plugin", Finalize_Plugin);
    Resolve(Handle, "Set_Plugin_Data", Set_Plugin_Data);
    Resolve(Handle, "Get_Plugin_Data", Get_Plugin_Data);
    Resolve(Handle, "Choose_Plugin_Data", Choose_Plugin_Data);
    Resolve(Handle, "Set_Plugin_Datatype", Set_Plugin_Datatype);
    Resolve(Handle, "Get_Plugin_Datatype", Get_Plugin_Datatype);
    Resolve(Handle, "Get_GMA_Data", Get_GMA_Data);
    Resolve(Handle, "Get_GMA_Desc", Get_GMA_Desc);
    Resolve(Handle, "Get_Plugin_Settings", Get_Plugin_Settings);
    Resolve(Handle, "Plugin_Rip_BMP", Plugin_Rip_BMP);
    Resolve(Handle, "Prepare_PrintJob", Prepare_PrintJob);
    Resolve(Handle, "Finalize_PrintJob", Finalize_PrintJob);
    Resolve(Handle, "Insert_SpotColor", Insert_SpotColor);
    Resolve(Handle, "Force_InkColor", Force_InkColor);
    Resolve(Handle, "Plugin_SpoolPrintJob", Plugin_SpoolPrintJob);
    Resolve(Handle, "Plugin_OpenPrinter", Plugin_OpenPrinter);
    Resolve(Handle, "Plugin_StartDoc", Plugin_StartDoc);
    Resolve(Handle, "Plugin_StartPage", Plugin_StartPage);
    Resolve(Handle, "Plugin_StartCut", Plugin_StartCut);
    Resolve(Handle, "Plugin_EndCut", Plugin_EndCut);
    Resolve(Handle, "Plugin_EndPage", Plugin_EndPage);
    Resolve(Handle, "Plugin_EndDoc", Plugin_EndDoc);
    Resolve(Handle, "Plugin_ClosePrinter", Plugin_ClosePrinter);
    Resolve(Handle, "Plugin_PrintRow", Plugin_PrintRow);
    Resolve(Handle, "Plugin_PrintVector", Plugin_PrintVector);
    Resolve(Handle, "Plugin_Status", Plugin_Status);
    Resolve(Handle, "Plugin_CustomEvent", Plugin_CustomEvent);
    // Has to come last, since SetDatatype does nothing until Valid is set and Set_Plugin_Datatype
    // is resolved.
    SetDatatype(23, std::to_string(ApplicationHandle));
}

TPluginObject::~TPluginObject() {
    DebugLog("PI: DESTROY");
    // Must precede dlclose, which can unmap the code this calls.
    SetDatatype(23, "");
    if (Handle) ::dlclose(Handle);
}

int32_t TPluginObject::SetDatatype(int32_t Id, const std::string& Value) {
    if (!Valid) return 0;
    DebugLog("PI: SET DATATYPE " + std::to_string(Id) + " " + Value);
    if (!Set_Plugin_Datatype) return 0;
    uint8_t text[256] = {};
    WriteShortString(text, Value);
    // A Boolean result: only its low byte carries meaning.
    return static_cast<int32_t>(Set_Plugin_Datatype(Id, text) & 0xFF);
}

// Defined below the log's two globals, so it is built after them and destroyed before them; its
// constructor and destructor both use the log.
TPluginObject PluginObject{std::string()};

}  // namespace zk350

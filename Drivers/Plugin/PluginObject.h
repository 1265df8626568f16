// The host side of the module's own interface: loads a driver module from a file and
// finds its 32 exports by name. Also the switchable debug log the loader writes to.
#pragma once

#include <cstdint>
#include <string>

#include "zk350/plugin.h"

namespace zk350 {

class TPluginObject {
public:
    // Loads FileName and resolves the exports; an empty name loads nothing.
    explicit TPluginObject(const std::string& FileName);
    // Tells the module that the host goes away, then unloads it.
    ~TPluginObject();
    TPluginObject(const TPluginObject&) = delete;
    TPluginObject& operator=(const TPluginObject&) = delete;

    // Calls the module's Set_Plugin_Datatype when Valid; 0 without calling otherwise.
    int32_t SetDatatype(int32_t Id, const std::string& Value);

    void* Handle = nullptr;
    PFN_Query_Printer Query_Printer = nullptr;
    PFN_Initialize_Plugin Initialize_Plugin = nullptr;
    PFN_Plugin_Load_Profile Plugin_Load_Profile = nullptr;
    PFN_Plugin_Free_Profile Plugin_Free_Profile = nullptr;
    PFN_Set_Plugin_Preview Set_Plugin_Preview = nullptr;
    PFN_Finalize_Plugin Finalize_Plugin = nullptr;
    PFN_Set_Plugin_Data Set_Plugin_Data = nullptr;
    PFN_Get_Plugin_Data Get_Plugin_Data = nullptr;
    PFN_Choose_Plugin_Data Choose_Plugin_Data = nullptr;
    PFN_Set_Plugin_Datatype Set_Plugin_Datatype = nullptr;
    PFN_Get_Plugin_Datatype Get_Plugin_Datatype = nullptr;
    PFN_Get_GMA_Data Get_GMA_Data = nullptr;
    PFN_Get_GMA_Desc Get_GMA_Desc = nullptr;
    PFN_Get_Plugin_Settings Get_Plugin_Settings = nullptr;
    PFN_Plugin_Rip_BMP Plugin_Rip_BMP = nullptr;
    PFN_Prepare_PrintJob Prepare_PrintJob = nullptr;
    PFN_Finalize_PrintJob Finalize_PrintJob = nullptr;
    PFN_Insert_SpotColor Insert_SpotColor = nullptr;
    PFN_Force_InkColor Force_InkColor = nullptr;
    PFN_Plugin_SpoolPrintJob Plugin_SpoolPrintJob = nullptr;
    PFN_Plugin_OpenPrinter Plugin_OpenPrinter = nullptr;
    PFN_Plugin_StartDoc Plugin_StartDoc = nullptr;
    PFN_Plugin_StartPage Plugin_StartPage = nullptr;
    PFN_Plugin_StartCut Plugin_StartCut = nullptr;
    PFN_Plugin_EndCut Plugin_EndCut = nullptr;
    PFN_Plugin_EndPage Plugin_EndPage = nullptr;
    PFN_Plugin_EndDoc Plugin_EndDoc = nullptr;
    PFN_Plugin_ClosePrinter Plugin_ClosePrinter = nullptr;
    PFN_Plugin_PrintRow Plugin_PrintRow = nullptr;
    PFN_Plugin_PrintVector Plugin_PrintVector = nullptr;
    PFN_Plugin_Status Plugin_Status = nullptr;
    PFN_Plugin_CustomEvent Plugin_CustomEvent = nullptr;
    std::string FileName;  // empty until a module was loaded
    bool Valid = false;    // loaded and exports Query_Printer
    std::string LoadError;  // why a named module was not loaded, or is not valid
};

// The module's own loader instance: made with an empty name, so it loads nothing.
extern TPluginObject PluginObject;

// The debug log: off at start-up. While on, every line is appended to DebugLogFileName.
// An address in upper-case hexadecimal, as many digits as a pointer has (16 on 64-bit).
std::string HexAddress(const void* Address);

extern bool DebugLogEnabled;
extern std::string DebugLogFileName;
void DebugLog(const std::string& Text);

}  // namespace zk350

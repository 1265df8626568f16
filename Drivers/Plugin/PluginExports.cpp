// The 32 exports. Each is a boundary: nothing thrown inside may leave it.
#include "zk350/plugin.h"

extern "C" {

void Query_Printer(TPrinterDescription*) {}
void Initialize_Plugin(void) {}
void Plugin_Load_Profile(void) {}
void Plugin_Free_Profile(void) {}
void Set_Plugin_Preview(ZkBitmap*) {}
void Finalize_Plugin(void) {}
void Set_Plugin_Data(const void*, int32_t) {}
int32_t Get_Plugin_Data(void*) { return 2248; }
uint8_t Choose_Plugin_Data(int32_t) { return 0; }
uint8_t Set_Plugin_Datatype(int32_t, const uint8_t*) { return 1; }
void Get_Plugin_Datatype(int32_t, uint8_t* Value) { if (Value) Value[0] = 0; }
ZkBitmap* Get_GMA_Data(int32_t, int32_t, int32_t, int32_t) { return nullptr; }
void Get_GMA_Desc(int32_t, uint8_t*) {}
void Get_Plugin_Settings(TJobSettings*) {}
uint8_t Plugin_Rip_BMP(ZkBitmap*, int32_t, const int32_t*, uint8_t, const uint8_t*, const uint8_t*) { return 0; }
uint8_t Prepare_PrintJob(int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*) { return 1; }
void Finalize_PrintJob(void) {}
void Insert_SpotColor(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
int32_t Force_InkColor(int32_t, int32_t, int32_t) { return 0; }
uint8_t Plugin_SpoolPrintJob(const char*) { return 0; }
uint8_t Plugin_OpenPrinter(void) { return 1; }
uint8_t Plugin_StartDoc(const uint8_t*) { return 0; }
int32_t Plugin_StartPage(int32_t) { return 0; }
int32_t Plugin_StartCut(void) { return 0; }
void Plugin_EndCut(void) {}
void Plugin_EndPage(void) {}
void Plugin_EndDoc(void) {}
void Plugin_ClosePrinter(void) {}
uint8_t Plugin_PrintRow(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int32_t, int32_t, int32_t) { return 1; }
int32_t Plugin_PrintVector(int32_t, double, double) { return 0; }
int32_t Plugin_Status(void) { return 0; }
int32_t Plugin_CustomEvent(int32_t, int32_t) { return 0; }

}  // extern "C"

// The exports that start and end the module, describe the printer and exchange settings.
// Each is a boundary: nothing thrown inside may leave it.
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
uint8_t Set_Plugin_Datatype(int32_t, const uint8_t*) { return 1; }
void Get_Plugin_Datatype(int32_t, uint8_t* Value) { if (Value) Value[0] = 0; }
ZkBitmap* Get_GMA_Data(int32_t, int32_t, int32_t, int32_t) { return nullptr; }
void Get_GMA_Desc(int32_t, uint8_t*) {}
void Get_Plugin_Settings(TJobSettings*) {}
int32_t Force_InkColor(int32_t, int32_t, int32_t) { return 0; }
uint8_t Plugin_SpoolPrintJob(const char*) { return 0; }
int32_t Plugin_CustomEvent(int32_t, int32_t) { return 0; }

}  // extern "C"

#include "foundation/GC_Main.h"

int32_t g_GCCollectionNumber = 0;
int32_t g_GCMarkedCount = 0;
bool g_GCDisposalEnabled = true;

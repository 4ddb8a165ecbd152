// The process entry of Orbit Courier.
#include "code/Game_LinkRecord.h"
#include "shell/Run_Main.h"
#include "shell/Runner_Form.h"

// The packed game data the build embeds (Game_Data.S).
extern "C" const uint8_t g_GameDataBegin[];
extern "C" const uint8_t g_GameDataEnd[];

namespace {

void FillLinkRecord(GameLinkRecord* record)
{
    record->gameData = g_GameDataBegin;
    record->gameDataSize = uint32_t(g_GameDataEnd - g_GameDataBegin);
}

}  // namespace

int main(int argc, char** argv)
{
    Runner_SetLinkRecordInit(FillLinkRecord);
    return Run_Main(argc, argv);
}

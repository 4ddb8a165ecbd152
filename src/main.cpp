// The process entry of Orbit Courier.
#include "game/Game_Link.h"
#include "shell/Run_Main.h"
#include "shell/Runner_Form.h"

namespace {

void FillLinkRecord(GameLinkRecord* record)
{
    Game_InitLinkRecord(record);
}

}  // namespace

int main(int argc, char** argv)
{
    Runner_SetLinkRecordInit(FillLinkRecord);
    return Run_Main(argc, argv);
}

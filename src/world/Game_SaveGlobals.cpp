#include "world/Game_SaveGlobals.h"

#include <cstdint>

#include "code/Variable_Names.h"
#include "data/IBuffer.h"
#include "data/RValue_Serialise.h"
#include "foundation/Console.h"
#include "foundation/Error_Report.h"
#include "foundation/RValue.h"
#include "foundation/VVObjectBase.h"

namespace {

// One s32 item; false when the buffer holds none.
bool Variable_ReadS32(IBuffer* buffer, int32_t* n)
{
    if (buffer->Read(eBuffer_S32, &buffer->m_scratch) != 0) return false;
    *n = VVGetInt32(BuiltinArgs(&buffer->m_scratch), 0);
    return true;
}

} // namespace

void Variable_SaveGlobals(IBuffer* buffer)
{
    // The running game's number of globals, not the name table's length,
    // which a global made at run time extends.
    int32_t count = Variable_GameGlobalCount();
    IBuffer_WriteS32(buffer, count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* cell = Variable_SlotCell(g_pGlobalObject, i);
        RValue unset = {{0.0}, 0, VALUE_UNSET};
        RValue_Serialise(cell != nullptr ? cell : &unset, buffer);
    }
    const int32_t flagCount = Variable_GlobalFlagCount();
    IBuffer_WriteS32(buffer, flagCount);
    for (int32_t i = 0; i < flagCount; ++i) IBuffer_WriteS32(buffer, Variable_GetGlobalFlag(kVariableSlotBase + i));
}

bool Variable_ReadGlobals(IBuffer* buffer, SavedGlobals& saved)
{
    int32_t count;
    // A block that ends before its count is cut, not of another game.
    if (!Variable_ReadS32(buffer, &count)) return false;
    if (count != Variable_GameGlobalCount()) {
        Error_Fatal("Save game format has changed");
        return false;
    }
    // Sized once: the arrays read name their value's address as owner.
    saved.values.assign(size_t(count), RValue{{0.0}, 0, VALUE_UNDEFINED});
    for (RValue& value : saved.values)
        if (!RValue_Deserialise(&value, buffer)) return false;
    int32_t flagCount;
    if (!Variable_ReadS32(buffer, &flagCount)) {
        g_pDebugConsole->Output("Variable_LoadGlobals: flag count missing\n");
        return false;
    }
    // Each flag is one s32 item of at least four bytes: a count the bytes left
    // cannot hold is refused before anything is allocated for it.
    if (flagCount < 0 || int64_t(flagCount) * 4 > buffer->BytesLeft()) {
        g_pDebugConsole->Output("Variable_LoadGlobals: flag count %d does not fit the %d bytes left\n",
                                flagCount, buffer->BytesLeft());
        return false;
    }
    saved.flags.assign(size_t(flagCount), 0);
    for (uint8_t& flag : saved.flags) {
        int32_t value;
        if (!Variable_ReadS32(buffer, &value)) return false;
        flag = value > 0 ? 1 : 0;
    }
    return true;
}

bool Variable_LoadGlobals(IBuffer* buffer)
{
    SavedGlobals saved;
    if (!Variable_ReadGlobals(buffer, saved)) return false;
    Variable_InstallGlobals(saved);
    return true;
}

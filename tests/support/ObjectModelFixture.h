// A test fixture for the object model: empty name tables and a fresh object
// table for every test, and no object left behind.
#pragma once

#include <gtest/gtest.h>

#include "code/Variable_Names.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"

// Every test starts with empty name tables and a fresh table of 128 entries,
// and leaves no object behind: what is still in the table is freed (without
// disposal, as at shutdown) and the free pool is deleted.
class ObjectModelFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(g_ObjectTable.count, 0);
        ObjectTable_Exit();
        ObjectTable_Init();
        Variable_InitNameTables(0, 0);
        m_savedObjectModelFlag = g_ObjectModelFlag;
        m_savedCollection = g_GCCollectionNumber;
        m_savedMarked = g_GCMarkedCount;
    }

    void TearDown() override
    {
        g_GCDisposalEnabled = false;
        for (int32_t i = 0; i < g_ObjectTable.capacity; ++i)
            if (g_ObjectTable.entries[i] != nullptr) VVObjectBase_Free(g_ObjectTable.entries[i]);
        g_GCDisposalEnabled = true;
        // The prototypes and the exception a test left, travelling or
        // pending, named objects freed now: the next test's collector must
        // not mark them, as at the end of a run.
        GC_ForgetBuiltinObjects();
        VVObjectBase_FreePool();
        EXPECT_EQ(g_ObjectTable.count, 0);
        Variable_FreeNameStorage();
        g_ObjectModelFlag = m_savedObjectModelFlag;
        g_GCCollectionNumber = m_savedCollection;
        g_GCMarkedCount = m_savedMarked;
        VM_TraceFlag = false;
    }

    static VVObjectBase* NewObject() { return VVObjectBase_Alloc(0, VALUE_UNSET, false); }

    // Slots 0 and 1 carry internal values (a function's prototype, an
    // element store): the names a test enters after this come after them.
    static void NameInternalSlots()
    {
        VVObjectBase* scratch = NewObject();
        Variable_FindOrAdd(scratch, "first game variable");
        Variable_FindOrAdd(scratch, "second game variable");
    }

    // A function object that runs the routine; freed with the table.
    static CScriptRef* NewFunction(TRoutine routine)
    {
        CScriptRef* function = new CScriptRef(0, VALUE_UNSET);
        function->m_pNativeRoutine = routine;
        return function;
    }

    bool m_savedObjectModelFlag = false;
    int32_t m_savedCollection = 0;
    int32_t m_savedMarked = 0;
};

// A fixture for programs of the script-object model: the object model on,
// every builtin registered, the internal slots named; the interpreter's
// services and the errors it reports at hand.
#pragma once

#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "support/ObjectModelFixture.h"
#include "support/VMRun.h"

class VMObjectModelFixture : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        ObjectModelFixture::SetUp();
        Builtins_RegisterAll();
        g_ObjectModelFlag = true;
        NameInternalSlots();
    }
    void TearDown() override
    {
        Function_Free();
        ObjectModelFixture::TearDown();
    }
    VMScope vm;
    ErrorCapture errors;
};

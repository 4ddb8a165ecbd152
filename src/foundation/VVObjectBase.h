// The object of the script-object model: every value of kind object points to
// a VVObjectBase (plain objects, arrays of the object model, locals, function
// objects, game instances). Objects live in the object table and are freed by
// their own rules, never by a value.
#pragma once

#include <cstdint>

struct RValue;

enum : int32_t {
    OBJECT_KIND_PLAIN = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_FUNCTION = 3,
};

class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    // The variable cell of a slot index, or null.
    virtual RValue* GetSlotByIndex(int slot) = 0;
};

class VVObjectBase : public CInstanceBase {
public:
    VVObjectBase() = default;
    ~VVObjectBase() override = default;
    RValue* GetSlotByIndex(int slot) override { return nullptr; }

    int32_t m_objectKind = OBJECT_KIND_PLAIN;
    // Step number of the last text conversion that wrote this object.
    int32_t m_visitMark = 0;
    const char* m_className = nullptr;
};

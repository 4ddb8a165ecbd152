// Properties of script objects: attributes, accessor pairs, prototype chains,
// definition, deletion, [[Put]] and for-in enumeration. Objects are owned by
// the object table (VVObjectBase.h); the operations here only read and write
// their variable cells, and never free an object.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "foundation/RValue.h"

class VVObjectBase;

// The prototypes of the built-in object set-up. Null until it runs; a plain
// object made before then has no prototype.
extern VVObjectBase* g_pJSObjectPrototype;
extern VVObjectBase* g_pJSFunctionPrototype;
// The prototypes of the wrappers that ToObject makes of primitives.
extern VVObjectBase* g_pJSBooleanPrototype;
extern VVObjectBase* g_pJSNumberPrototype;
extern VVObjectBase* g_pJSStringPrototype;
// The prototype of Array objects, set by the Array built-ins; null before.
extern VVObjectBase* g_pJSArrayPrototype;

// A new plain object: the Object prototype, class name "Object", the ordinary
// hooks, extensible, as many slots as the game has instance variables.
VVObjectBase* JS_NewPlainObject();
// An object value referring to the object (no references are taken).
void JS_SetObjectValue(RValue* out, VVObjectBase* object);
// A new accessor pair; a null getter or setter leaves its slot unset.
VVObjectBase* JS_MakeAccessorPair(VVObjectBase* getter, VVObjectBase* setter);
// The pair a value refers to, null when the value is no accessor property.
VVObjectBase* JS_AccessorPairOf(const RValue* value);

// Lookups. `out` is a plain copy of the cell (it takes no references) or unset.
void JS_OrdinaryGetOwnProperty(VVObjectBase* object, RValue* out, const char* name);
// The hooks of "Array" objects and arguments objects: a name of decimal
// digits (the empty name too) reads an element of the store in slot 1.
void JS_ArrayGetOwnProperty(VVObjectBase* object, RValue* out, const char* name);
void JS_ArgumentsGetOwnProperty(VVObjectBase* object, RValue* out, const char* name);
// The element store of an "Array" or arguments object (its length is the
// count of elements, holes included), null for an object without one.
VVObjectBase* JS_ElementStore(VVObjectBase* object);
void JS_GetOwnProperty(VVObjectBase* object, RValue* out, const char* name);
void JS_GetPropertyChain(VVObjectBase* object, RValue* out, const char* name);
// The value of the property: unset when the name exists nowhere; a data value
// as a copy that holds its own references; an accessor's getter result.
// Answers 2 when the getter threw, else 0.
int JS_Get(VVObjectBase* object, RValue* out, const char* name);

bool JS_CanPut(VVObjectBase* object, const char* name);
bool JS_IsDataDescriptor(const RValue* value);
bool JS_SameValue(const RValue* a, const RValue* b);

// 1 done, 0 rejected, 2 rejected while the throw flag was set (the caller
// raises the TypeError). A rejection changes nothing.
int JS_DefineOwnProperty(VVObjectBase* object, const char* name, const RValue* descriptor,
                         bool throwFlag);
// Through the first define hook on the object or up its chain.
int JS_CallDefineOwnProperty(VVObjectBase* object, const char* name, const RValue* descriptor,
                             bool throwFlag);
// The ordinary delete hook: out becomes true when the property is gone or
// never existed, false for a non-configurable one.
void JS_Delete(VVObjectBase* object, RValue* out, const char* name, bool strict);
// Through the first delete hook on the object or up its chain.
void JS_CallDelete(VVObjectBase* object, RValue* out, const char* name, bool strict);
// [[Put]]: an inherited accessor's setter runs; otherwise the value is stored
// (new properties enumerable, configurable and writable). A refused write
// throws TypeError "NoMessage" when the throw flag is set. Answers 2 when an
// exception is unwinding afterwards, else 0.
int JS_Put(VVObjectBase* object, const RValue* value, const char* name, bool throwFlag);

// For-in enumeration: the own variables in map order, then the elements of an
// element store in slot 1, then (when asked) the prototypes' names that the
// object does not shadow.
struct JS_ForInIterator {
    VVObjectBase* object;
    int state; // 0 variables, 1 elements, 2 done
    int position;
    uint32_t mask;
    bool walkPrototypes;
    bool includeInternal;
    VVObjectBase* origin;
    JS_ForInIterator* prototype;
    // The first iterator's record of the objects walked, against circles.
    std::unordered_set<VVObjectBase*>* visited;
};
void JS_ForInInit(JS_ForInIterator* iterator, VVObjectBase* object, uint32_t mask);
bool JS_ForInNext(JS_ForInIterator* iterator, RValue* outName);
// Frees the prototype iterators the enumeration made (not the record itself).
void JS_ForInRelease(JS_ForInIterator* iterator);

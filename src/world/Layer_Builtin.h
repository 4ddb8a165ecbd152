// What the layer and tile-map builtins share: the argument-count check with
// its message, finding the layer or element an argument names in the room the
// builtins act on, and the shape of every field getter and setter.
#pragma once

#include <cstdint>
#include <string>

#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "world/Layer_Main.h"

// False, with the error "<name>() - wrong number of arguments" (or the
// message given), when the count is not the one expected.
bool LayerBuiltin_Count(int argc, int expected, const char* name, const char* message = nullptr);
// A string names a layer, any other value is a layer id.
CLayer* LayerBuiltin_Layer(CRoom* room, const BuiltinArgs& args, int index);
// The element of the id when it is of the kind; null otherwise.
CLayerElement* LayerBuiltin_Element(CRoom* room, const BuiltinArgs& args, int index, int32_t kind,
                                    CLayer** layer = nullptr);
// Writes the text to the debug console.
void LayerBuiltin_Report(const char* text);

// layer_tilemap_destroy: removes whatever element the id names, like the
// other destroying builtins.
void F_LayerTilemapDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv);

void Function_Layer_Register();
void Function_LayerElement_Register();
void Function_Tilemap_Register();

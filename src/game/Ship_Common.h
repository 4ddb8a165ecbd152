// Pieces of the ship code that several handlers share: instance creation and
// destruction by object, alarms, and running the game scripts the ships call.
#pragma once

#include <cstdint>

class CInstance;

// instance_create(x, y, object): the new instance (its create event has run),
// null for a missing object (reported).
CInstance* Ship_Create(double x, double y, int32_t object);
// instance_destroy(target), and instance_destroy() on self.
void Ship_Destroy(CInstance* self, CInstance* other, int32_t target);
bool Ship_Exists(CInstance* self, CInstance* other, int32_t target);

// Builtin array variables: alarm[k] = value.
void Ship_SetAlarm(CInstance* self, int32_t alarm, double steps);

// The game scripts the ships run (no arguments, result dropped).
void Ship_RunScript(CInstance* self, CInstance* other,
                    struct RValue* (*script)(CInstance*, CInstance*, struct RValue*, int, struct RValue**));
// The font_set script: font, alignments and colour for the text drawn next.
void Ship_FontSet(CInstance* self, CInstance* other, int32_t font, double halign, double valign, double colour);

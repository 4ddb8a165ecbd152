// The miscellaneous builtins that perform events, write debug output, drive
// the debug switches, and set alarms and the game speed. Two of their bodies
// are also entry points that the compiled game calls directly.
#pragma once

struct RValue;
class CInstance;

// event_inherited for compiled code, called while an event runs: the running
// event (type and number) of the parent of the object whose handler runs, on
// the same self and other. The parent's own chain supplies the handler, and
// since that handler's object becomes the running one, a chain of calls climbs
// one ancestor at a time.
void Event_PerformInherited(CInstance* self, CInstance* other);

// show_debug_message's body: the value's text (a string as it is, any other
// value in its text form) on the output console, ended by a line break.
void Debug_PrintMessage(const RValue* value);

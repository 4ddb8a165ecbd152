// The name table of every builtin category, in the order the category
// registers its names (code/Function_Table.h). The tables are the registry's
// layout; the routines are bound by the modules that build them.
#pragma once

#include "code/Function_Table.h"

BuiltinNameTable BuiltinNames_Game();  // "Game.."
BuiltinNameTable BuiltinNames_Math();  // "Math.."
BuiltinNameTable BuiltinNames_Graphic();  // "Graphic.."
BuiltinNameTable BuiltinNames_Action();  // "Action.."
BuiltinNameTable BuiltinNames_File();  // "File.."
BuiltinNameTable BuiltinNames_Resource();  // "Resource.."
BuiltinNameTable BuiltinNames_Interaction();  // "Interaction.."
BuiltinNameTable BuiltinNames_D3D();  // "3D.."
BuiltinNameTable BuiltinNames_Particle();  // "Particle.."
BuiltinNameTable BuiltinNames_Misc();  // "Misc.."
BuiltinNameTable BuiltinNames_DS();  // "DS.."
BuiltinNameTable BuiltinNames_Sound();  // "Sound.."
BuiltinNameTable BuiltinNames_Physics();  // "Physics.."
BuiltinNameTable BuiltinNames_Gamepad();  // "Gamepad.."
BuiltinNameTable BuiltinNames_Buffers();  // "Buffers.."
BuiltinNameTable BuiltinNames_Networking();  // "Networking.."
BuiltinNameTable BuiltinNames_Shaders();  // "Shaders.."
BuiltinNameTable BuiltinNames_Tavi();  // "Tavi.."

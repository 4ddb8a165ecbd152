// What the floors below the world need of it, installed once at start-up
// (before anything can ask): the interpreter's instances (variable targets,
// with-statements, object names), builtin variables and asset names, the
// notice of a changed sprite to the instances showing it, and the instances,
// events and room speed of the skeletons.
#pragma once

void World_InstallHooks();

// Copying a room's layers: the running copy of a room (and a kept persistent
// room) gets its own records, keeping every layer and element id.
#pragma once

class CRoom;

// The destination's layers are destroyed first; each layer keeps its place in
// the list, each layer's elements come out in the reverse of the source's
// order (every copy is linked at the head).
void Room_CopyLayers(CRoom* destination, const CRoom* source);

// A room's layers in a saved game: the layer record, then its background,
// tile-map, sprite and tile elements in list order. Instances are not part of
// it (their own records bring them back and the room puts them on layers),
// nor are element ids, which a load gives anew.
#pragma once

class CRoom;
class IBuffer;
class SaveReader;

// The layer count, then every layer in list order.
void Room_WriteLayers(IBuffer* buffer, const CRoom* room);
// Reads what Room_WriteLayers wrote into a room made for the load; false (the
// reader failed) on a value of the wrong type, a count past the bytes left,
// or a layer id that the room already holds or that leaves no id after it.
// Nothing outside the room changes.
bool Room_ReadLayers(SaveReader& reader, CRoom* room);
// Once the load is taken: the room's loaded elements get their ids from the
// element id counter.
void Room_NumberLoadedElements(CRoom* room);

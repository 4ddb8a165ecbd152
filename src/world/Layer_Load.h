// Reading a room template's layers from the room data, and the offset-list
// reader the room loader shares with it. Every count and offset is checked
// against the data: a list or record past its data refuses the room.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ByteReader;
class CRoom;

// A text made from a format with up to two numbers.
std::string Problem(const char* format, uint32_t a = 0, uint32_t b = 0);
// A list at a data offset: a count, then that many record offsets. Answers the
// readers of the records, each checked to hold `recordSize` bytes; a message
// when something lies outside the data.
std::string Room_ReadList(const ByteReader& data, uint32_t offset, size_t recordSize, const char* what,
                          std::vector<ByteReader>& records);
// The layer list at the offset into the room; empty text when all is well.
std::string Room_LoadLayers(const ByteReader& data, uint32_t offset, CRoom* room);

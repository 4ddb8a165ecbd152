// A folder of its own for a test's files: made under $TMPDIR (else /tmp) when
// the object is made, removed with everything in it when the object goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TempFolder {
public:
    // The label starts the folder's name, so a folder left by a crashed test
    // says which test made it.
    explicit TempFolder(const char* label = "orbit_test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The full path of a name inside the folder; nothing is made.
    std::string Join(std::string_view name) const;

    // Writes the file (replacing one that is there) and answers its full path;
    // a write that fails fails the test.
    std::string Write(std::string_view name, const void* bytes, size_t size) const;
    std::string Write(std::string_view name, const std::vector<uint8_t>& bytes) const;
    std::string Write(std::string_view name, std::string_view text) const;

    // The whole file at a full path, as bytes; empty when it cannot be read.
    static std::string Read(const std::string& file);

    std::string path; // no separator at the end
};

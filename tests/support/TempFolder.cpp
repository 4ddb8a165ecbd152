/*
 * Makes a uniquely named folder, hands out paths inside it and deletes the whole tree at the end.
 * The Write overloads all end in the one taking a pointer and a size, which finds its place
 * through Join.
 */
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

TempFolder::TempFolder(const char* label)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp");
    // Avoids a doubled separator: "/var/tmp/" and the default label give
    // "/var/tmp/orbit_test_XXXXXX".
    if (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += '/';
    pattern += label;
    pattern += "_XXXXXX";
    // mkdtemp overwrites the six X's in place, so pattern holds the real name only after this
    // call.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path = pattern;
}

TempFolder::~TempFolder()
{
    // Files a test made read-only go too: only the folders' own rights count.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TempFolder::Join(std::string_view name) const
{
    return path + "/" + std::string(name);
}

std::string TempFolder::Write(std::string_view name, const void* bytes, size_t size) const
{
    const std::string file = Join(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    // Closed before the check, because buffered bytes may fail to reach the disk only now. The
    // failure is non-fatal: the test goes on and still gets the path.
    out.close();
    if (!out) ADD_FAILURE() << "cannot write " << file;
    return file;
}

std::string TempFolder::Write(std::string_view name, const std::vector<uint8_t>& bytes) const
{
    return Write(name, bytes.data(), bytes.size());
}

std::string TempFolder::Write(std::string_view name, std::string_view text) const
{
    return Write(name, text.data(), text.size());
}

std::string TempFolder::Read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

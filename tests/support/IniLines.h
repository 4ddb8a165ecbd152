// What the ini parser and the ini line reader say of one text, side by side:
// the sections ("[name]") and entries ("key=value") in the text's order. The
// line reader's misread lines taken out (all but the section a misread line
// opens), the two must agree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/IniFile.h"

// What the parser reads from the text.
inline std::vector<std::string> IniParsed(std::string_view text)
{
    IniFile ini;
    ini.OpenFromString(text);
    std::vector<std::string> read;
    for (const IniSection& section : ini.Sections()) {
        read.push_back("[" + section.name + "]");
        for (const IniKey& key : section.keys) read.push_back(key.key + "=" + key.value);
    }
    return read;
}

// What the line reader lists for the text; `kept` gets the lines that are not
// misread, put together, with the section of a misread line that opens one.
inline std::vector<std::string> IniListed(std::string_view text, std::string& kept)
{
    std::vector<std::string> listed;
    kept.clear();
    for (const IniLine& line : IniFile_ReadLines(text)) {
        // Appended piece by piece: a string made of temporaries draws the
        // optimiser's false overlap warning in the Release build.
        if (line.kind == IniLineKind::Section || !line.header.empty()) {
            std::string section = "[";
            section += line.section;
            section += ']';
            listed.push_back(section);
        }
        if (line.kind == IniLineKind::Misread) {
            if (!line.header.empty()) (kept += line.header) += line.end;
            continue;
        }
        kept += line.text;
        if (line.kind == IniLineKind::Entry) listed.push_back(std::string(line.key) + "=" + std::string(line.value));
    }
    return listed;
}

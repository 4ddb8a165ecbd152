// The file places of a running game, below a temporary folder: "game" (the
// game folder, the working folder and the current directory) and "save" (the
// save area), with the folder itself for anything outside them. Paths are
// given with their links resolved, as the path rules give theirs. Everything
// the rules keep (folders, whitelists, current directory) is restored when
// the scope ends.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/LoadSave.h"
#include "data/Save_Area.h"
#include "support/TempFolder.h"

class FileRulesScope {
public:
    explicit FileRulesScope(const char* label)
        : m_folder(label), root(std::filesystem::canonical(m_folder.path).string()),
          game(root + "/game"), save(root + "/save")
    {
        std::filesystem::create_directories(game);
        char current[PATH_MAX];
        m_savedCurrent = getcwd(current, sizeof(current)) != nullptr ? current : "/";
        m_savedServices = g_LoadSaveServices;
        GameFolderText() = game + "/";
        g_LoadSaveServices.gameFolder = [] () -> const std::string& { return GameFolderText(); };
        g_LoadSaveServices.workingFolder = g_LoadSaveServices.gameFolder;
        SaveArea_SetFolder(save);
        EnterFolder(game);
    }
    ~FileRulesScope()
    {
        EnterFolder(m_savedCurrent);
        SaveArea_SetFolder("");
        g_LoadSaveServices = m_savedServices;
        LoadSave_SetParentSaveFolder("");
        g_ReadWhitelist.clear();
        g_SaveWhitelist.clear();
    }
    FileRulesScope(const FileRulesScope&) = delete;
    FileRulesScope& operator=(const FileRulesScope&) = delete;

    // Makes the current directory another folder for a while.
    static void EnterFolder(const std::string& path)
    {
        if (chdir(path.c_str()) != 0) std::abort();
    }

    // Writes a file below the root (its folders made) and answers its full path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path());
        return m_folder.Write(name, text);
    }
    std::string Read(const std::string& name) const { return TempFolder::Read(root + "/" + name); }
    bool Exists(const std::string& name) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(root + "/" + name));
    }

private:
    static std::string& GameFolderText()
    {
        static std::string s_text;
        return s_text;
    }

    TempFolder m_folder;
    std::string m_savedCurrent;
    LoadSaveServices m_savedServices;

public:
    const std::string root;
    const std::string game;
    const std::string save;
};

// An ini file opened, read ten keys from and closed, as the menus do many
// times a second: through the open-file layer that keeps parsed files, and
// parsed afresh each time for comparison.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/IniFile.h"
#include "data/Ini_Main.h"
#include "data/LoadSave.h"
#include "data/Save_Area.h"

namespace {

constexpr int kKeys = 10;

// A game folder (the current directory) holding "menu.ini" of that many
// keys and an empty save area, below a temporary folder removed at the end.
class IniPlaces {
public:
    // Setup order matters: the folder must exist before the file is written and before chdir
    // enters it. A failed mkdtemp, fopen or chdir aborts, so no run is timed on a half-made place.
    explicit IniPlaces(int64_t keys)
    {
        // mkdtemp overwrites the six X characters in place, so the string is then the real path.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/bench_ini_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        m_root = pattern;
        GameFolder() = m_root + "/game/";
        std::filesystem::create_directories(GameFolder());
        std::string text = "[menu]\n";
        // Values step by 1.5, so key2 is written as 3.000000 and key3 as 4.500000.
        for (int64_t i = 0; i < keys; ++i)
            text += "key" + std::to_string(i) + "=" + std::to_string(i * 1.5) + "\n";
        std::FILE* file = std::fopen((GameFolder() + "menu.ini").c_str(), "wb");
        if (file == nullptr) std::abort();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);

        char current[PATH_MAX];
        m_savedCurrent = getcwd(current, sizeof(current)) != nullptr ? current : "/";
        if (chdir(GameFolder().c_str()) != 0) std::abort();
        // Both services hand out a reference, so the folder string is a function-local static that
        // outlives this object.
        g_LoadSaveServices.gameFolder = [] () -> const std::string& { return GameFolder(); };
        g_LoadSaveServices.workingFolder = g_LoadSaveServices.gameFolder;
        SaveArea_SetFolder(m_root + "/save");
    }
    ~IniPlaces()
    {
        // Closing comes first, while the services and the folder are still there; the chdir then
        // leaves the folder before it is removed.
        Ini_CloseAtEnd();
        if (chdir(m_savedCurrent.c_str()) != 0) std::abort();
        g_LoadSaveServices = LoadSaveServices{};
        SaveArea_SetFolder("");
        std::filesystem::remove_all(m_root);
    }

private:
    static std::string& GameFolder()
    {
        static std::string s_folder;
        return s_folder;
    }
    std::string m_root;
    std::string m_savedCurrent;
};

const std::string* KeyNames()
{
    static std::string s_names[kKeys];
    // Takes every second key, key0 to key18, so a file needs at least 19 keys for each read to
    // find one; the smallest run has 20.
    for (int i = 0; i < kKeys; ++i)
        s_names[i] = "key" + std::to_string(i * 2);
    return s_names;
}

void BM_IniOpenReadTenClose(benchmark::State& state)
{
    IniPlaces places(state.range(0));
    const std::string* keys = KeyNames();
    for (auto _ : state) {
        Ini_Open("menu.ini");
        double sum = 0;
        for (int i = 0; i < kKeys; ++i)
            sum += Ini_ReadReal("menu", keys[i].c_str(), 0);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(Ini_Close());
    }
    // One item is a whole open, ten reads and close, not a single read.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IniOpenReadTenClose)->Arg(20)->Arg(400)->Iterations(10000);

void BM_IniParseReadTenEachTime(benchmark::State& state)
{
    IniPlaces places(state.range(0));
    const std::string* keys = KeyNames();
    for (auto _ : state) {
        // The parsed file is freed at the end of each pass, so its destruction is timed too.
        std::unique_ptr<IniFile> ini = IniFile_Open("menu.ini");
        int sum = 0;
        for (int i = 0; i < kKeys; ++i)
            sum += ini->ReadInt("menu", keys[i].c_str(), 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
// Same sizes and fixed pass count as the benchmark above, so the two compare row by row.
BENCHMARK(BM_IniParseReadTenEachTime)->Arg(20)->Arg(400)->Iterations(10000);

} // namespace

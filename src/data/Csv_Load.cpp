#include "data/Csv_Load.h"

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "data/Ds_Grid.h"
#include "data/Ds_Tables.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"

namespace {

constexpr int64_t kMaxCells = int64_t(1) << 26;

// The lines of the text: a carriage return, a line feed, or the pair each end
// one. A last line without a line end is a line too.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The fields of one line. A quote at the start of a field opens a quoted
// stretch; a quote in it closes it when a comma or the line's end follows;
// of any other pair of quotes the second is kept.
std::vector<std::string> SplitFields(std::string_view line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    bool pendingQuote = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        std::string& field = fields.back();
        if (c == ',' && !quoted) {
            fields.emplace_back();
            pendingQuote = false;
            continue;
        }
        if (c == '"') {
            const bool atFieldStart = field.empty() && (i == 0 || line[i - 1] == ',') && !quoted;
            if (atFieldStart) {
                quoted = true;
                continue;
            }
            if (quoted && (i + 1 == line.size() || line[i + 1] == ',')) {
                quoted = false;
                continue;
            }
            if (!pendingQuote) {
                pendingQuote = true;
                continue;
            }
            pendingQuote = false;
        }
        field += c;
    }
    return fields;
}

} // namespace

int32_t CSV_LoadTextToGrid(const char* text, size_t length)
{
    std::string_view whole(text, length);
    const size_t zero = whole.find('\0');
    if (zero != std::string_view::npos) whole = whole.substr(0, zero);
    const std::vector<std::string_view> lines = SplitLines(whole);
    if (lines.empty() || lines.size() > size_t(INT32_MAX)) return -1;

    const std::vector<std::string> header = SplitFields(lines[0]);
    const int32_t width = int32_t(header.size());
    const int32_t height = int32_t(lines.size());
    // A long first line over many lines would ask for more cells than any
    // grid can hold: such a file is refused, not allowed to end the game.
    if (int64_t(width) * height > kMaxCells) {
        g_pDebugConsole->Output("load_csv: %d x %d cells is too large a grid\n", width, height);
        return -1;
    }
    CDS_Grid* grid = new CDS_Grid(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const std::vector<std::string> fields = y == 0 ? header : SplitFields(lines[size_t(y)]);
        for (size_t x = 0; x < fields.size() && x < size_t(width); ++x) {
            RValue cell{};
            cell.pRefString = RefString_CreateN(fields[x].data(), int32_t(fields[x].size()));
            cell.flags = 0;
            cell.kind = VALUE_STRING;
            CDS_Grid_SetCell(grid, int32_t(x), y, &cell);
            RValue_Release(&cell);
        }
    }
    return g_DsGrids.Store(grid);
}

int32_t CSV_LoadToGrid(const char* name)
{
    if (name == nullptr) return -1;
    const std::string path = LoadSave_FindToRead(name);
    if (path.empty()) return -1;
    size_t size = 0;
    LoadSaveBlock content = LoadSave_ReadWholeFile(path.c_str(), &size);
    if (content == nullptr) return -1;
    return CSV_LoadTextToGrid(reinterpret_cast<const char*>(content.get()), size);
}

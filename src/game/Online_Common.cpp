/*
 * Finds out which records server to use and packs messages for it. The setting is looked up on the
 * command line and then in the save area, and the text found goes through one strict parser; an
 * empty host in the result means offline play. Sending is separate: it relies on the global buffer
 * and socket already being in place and does not consult the setting.
 */
#include "game/Online_Common.h"

#include <cstdlib>
#include <cstring>

#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Start_Common.h"

namespace {

// The value after the switch on the command line, or "" when it is not given.
std::string SwitchValue(CInstance* self, CInstance* other)
{
    GameTemp count;
    Start_CallNamed(self, other, &count, "parameter_count");
    const int32_t last = RValue_Kind(&count.value) == VALUE_REAL ? int32_t(count.value.val) : 0;
    // Parameter 0 is the program itself, so the search starts at 1. It stops before the last
    // parameter, since a switch there has no value after it: with a count of 3, the switch is
    // looked for at 1 and 2. The first match wins.
    for (int32_t i = 1; i < last; ++i) {
        GameTemp index, name, value;
        RValue_SetReal(&index, i);
        Start_CallNamed(self, other, &name, "parameter_string", {&index});
        if (Access_String(self, other, &name.value) != kRecordsServerSwitch) continue;
        RValue_SetReal(&index, i + 1);
        Start_CallNamed(self, other, &value, "parameter_string", {&index});
        return Access_String(self, other, &value.value);
    }
    return {};
}

// The file's first line, or "".
std::string FileValue()
{
    size_t size = 0;
    LoadSaveBlock bytes = LoadSave_ReadFromSaveArea(kRecordsServerFile, &size);
    if (bytes == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(bytes.get()), size);
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

// The limit of five digits keeps atoi well inside the range of int, at 99999 at most; callers then
// apply their own tighter range.
bool AllDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

bool Online_ParseServer(const std::string& text, RecordsServer* server)
{
    const size_t colon = text.find(':');
    const std::string host = text.substr(0, colon);
    int32_t port = kRecordsPort;
    if (colon != std::string::npos) {
        const std::string digits = text.substr(colon + 1);
        if (!AllDigits(digits)) return false;
        port = std::atoi(digits.c_str());
        if (port < 1 || port > 65535) return false;
    }
    // Four numbers of 0 to 255 with dots between.
    int parts = 0;
    size_t from = 0;
    // The comparison includes the end of the text so that a trailing dot yields an empty part and
    // fails. With < instead, "1.2.3.4." would leave the loop with four parts and pass.
    while (from <= host.size()) {
        const size_t dot = host.find('.', from);
        const std::string part = host.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        if (!AllDigits(part) || part.size() > 3 || std::atoi(part.c_str()) > 255) return false;
        ++parts;
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    if (parts != 4) return false;
    server->host = host;
    server->port = port;
    return true;
}

// The file is read only when the switch gives no text. A switch value that does not parse ends in
// offline play and does not fall back to the file.
RecordsServer Online_ServerSetting(CInstance* self, CInstance* other)
{
    std::string text = SwitchValue(self, other);
    if (text.empty()) text = FileValue();
    RecordsServer server;
    if (text.empty()) return server;
    if (!Online_ParseServer(text, &server)) {
        g_pDebugConsole->Output("The records server \"%s\" is no address: the game plays offline.\n", text.c_str());
        return RecordsServer{};
    }
    return server;
}

void Online_Send(CInstance* self, CInstance* other, int32_t id, std::initializer_list<RecordsField> fields)
{
    RValue* buffer = Access_Global(gv::buffer);
    // The buffer is reused, so writing restarts at its beginning. The position after the last
    // field is then the packet's size, and older bytes beyond it are not sent: an id and one U32
    // field make 1 + 4 = 5 bytes.
    Access_Call(self, other, bf::buffer_seek, {Access_GlobalReal(gv::buffer), 0, 0});
    GameTemp type, value, ignored;
    RValue_SetReal(&type, kRecordsU8);
    RValue_SetReal(&value, id);
    Start_CallNamed(self, other, &ignored, "buffer_write", {buffer, &type, &value});
    for (const RecordsField& field : fields) {
        RValue_SetReal(&type, field.type);
        Start_CallNamed(self, other, &ignored, "buffer_write", {buffer, &type, const_cast<RValue*>(field.value)});
    }
    const double size = Access_Call(self, other, bf::buffer_tell, {Access_GlobalReal(gv::buffer)});
    Access_Call(self, other, bf::network_send_packet, {Access_GlobalReal(gv::socket), Access_GlobalReal(gv::buffer), size});
}

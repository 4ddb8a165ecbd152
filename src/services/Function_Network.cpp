// The network_* builtins over the network table. Misuse is reported with the
// non-fatal runtime error; network failures come back as negative results.
#include <cstdio>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "foundation/RValue.h"
#include "services/Network_Defer.h"
#include "services/Network_Main.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"

namespace {

// Releases the old value first. Most builtins here set a failure result at the start and overwrite
// it later, so this may run twice on one result.
void SetReal(RValue& result, double x)
{
    RValue_Release(&result);
    RValue_SetReal(&result, x);
}

// The buffer of argument `at` when `size` bytes of it can be sent; reports
// the size that reaches outside it.
IBuffer* SendableBuffer(const char* builtin, const BuiltinArgs& args, int at, int32_t size)
{
    // A missing buffer gives null without a report; only a bad size is reported.
    IBuffer* buffer = Buffer_FromIndex(VVGetInt32(args, at));
    if (buffer == nullptr) return nullptr;
    // The whole buffer may be sent: of 100 bytes, size 100 passes, while 101 and -1 are reported.
    if (size < 0 || size > buffer->m_size) {
        char message[160];
        std::snprintf(message, sizeof(message), "%s : size %d is outside the buffer of %d bytes", builtin, size,
                      buffer->m_size);
        Error_ReportRuntime(message, false);
        return nullptr;
    }
    return buffer;
}

// network_create_socket(type)
void F_NetworkCreateSocket(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, Network_CreateSocket(VVGetInt32(args, 0)));
}

// network_create_socket_ext(type, port)
void F_NetworkCreateSocketExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t type = VVGetInt32(args, 0);
    const int32_t id = Network_CreateSocket(type);
    // Set before the slot is looked up, so a failed creation hands its own result back to the
    // game.
    SetReal(result, id);
    NetSlot* slot = Network_Slot(id);
    if (slot == nullptr) return;
    vvSocket* socket = slot->socket;
    // The system socket is opened here if it is not open yet, because binding needs one.
    if (socket->m_socket < 0) socket->OpenSystemSocket();
    // Type 3 is not bound, so its port argument goes unused, and a system socket that failed to
    // open is not reported.
    if (type == 3) return;
    if (socket->m_socket < 0 || socket->Bind(Network_ServerAddress(), VVGetInt32(args, 1)) != 0) {
        // Without its port the socket is of no use to the caller, so its entry is removed and the
        // id becomes -1.
        Network_DestroySocket(id);
        SetReal(result, -1);
    }
}

// The builtins that come in two forms share a routine that takes which form
// as a flag.
template <auto routine, bool flag>
void F_Form(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The flag is fixed when the builtin is bound: F_Form<Connect, false> is network_connect_raw.
    routine(result, argc, argv, flag);
}

// network_create_server(type, port, maximum clients), network_create_server_raw
void CreateServer(RValue& result, int argc, RValue* argv, bool raw)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, Network_CreateServer(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2), raw));
}

// The socket a connect uses: an entry that holds a socket of its own.
vvSocket* ConnectingSocket(const BuiltinArgs& args)
{
    NetSlot* slot = Network_Slot(VVGetInt32(args, 0));
    // A server's entry is refused as well as an empty or unknown one, since a server cannot be
    // used to connect.
    if (slot == nullptr || slot->socket == nullptr || slot->server != nullptr) {
        Error_ReportRuntime("Illegal socket index", false);
        return nullptr;
    }
    return slot->socket;
}

// network_connect(socket, host, port), network_connect_raw
void Connect(RValue& result, int argc, RValue* argv, bool login)
{
    const BuiltinArgs args(argc, argv);
    // The result of each early return below.
    SetReal(result, -1);
    if (argc != 3) {
        Error_ReportRuntime("Illegal argument count", false);
        return;
    }
    vvSocket* socket = ConnectingSocket(args);
    if (socket == nullptr) return;
    const char* host = VVGetString(args, 1);
    const int32_t port = VVGetInt32(args, 2);
    // The login polls this game's servers, whose events may destroy sockets.
    NetworkDeferScope defer;
    // The raw form stops once connected; the other also goes through the login.
    SetReal(result, login ? socket->ConnectAndLogin(host, port) : socket->Connect(host, port));
}

// network_send_packet(socket, buffer, size), network_send_raw
void SendStream(RValue& result, int argc, RValue* argv, bool framed)
{
    const char* builtin = framed ? "network_send_packet" : "network_send_raw";
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    vvSocket* socket = Network_SocketOf(VVGetInt32(args, 0));
    const int32_t size = VVGetInt32(args, 2);
    // The buffer is checked only if the socket exists, so an unknown socket gives -1 without a
    // report.
    IBuffer* buffer = socket != nullptr ? SendableBuffer(builtin, args, 1, size) : nullptr;
    if (buffer == nullptr) return;
    // Both forms send from the start of the buffer, whatever its current position.
    SetReal(result, framed ? socket->SendPacket(buffer->m_pData, size) : socket->Send(buffer->m_pData, size));
}

// network_send_broadcast(socket, port, buffer, size)
void F_NetworkSendBroadcast(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    // Checked first and with a report of its own, because SendableBuffer says nothing about a
    // missing buffer.
    if (Buffer_FromIndex(VVGetInt32(args, 2)) == nullptr) {
        Error_ReportRuntime("Illegal Buffer ID", false);
        return;
    }
    vvSocket* socket = Network_SocketOf(VVGetInt32(args, 0));
    const int32_t size = VVGetInt32(args, 3);
    IBuffer* buffer = socket != nullptr ? SendableBuffer("network_send_broadcast", args, 2, size) : nullptr;
    if (buffer == nullptr) return;
    const int32_t r = socket->SendBroadcast(VVGetInt32(args, 1), buffer->m_pData, size);
    // A failure passes through as it is, while success gives the size asked for: 32 bytes sent
    // give 32, whatever count the socket returned.
    SetReal(result, r < 0 ? r : size);
}

// network_send_udp(socket, host, port, buffer, size), network_send_udp_raw
void SendUDP(RValue& result, int argc, RValue* argv, bool withHeader)
{
    const char* builtin = withHeader ? "network_send_udp" : "network_send_udp_raw";
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    const int32_t id = VVGetInt32(args, 0);
    const int32_t size = VVGetInt32(args, 4);
    // The buffer is only checked here. Network_SendUDP takes its index, not the pointer, together
    // with the size that passed.
    if (Network_Slot(id) == nullptr || SendableBuffer(builtin, args, 3, size) == nullptr) return;
    SetReal(result, Network_SendUDP(id, VVGetString(args, 1), VVGetInt32(args, 2), VVGetInt32(args, 3), size,
                                    withHeader));
}

// network_resolve(host)
void F_NetworkResolve(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The network library has to be started before a name can be resolved, and no socket may have
    // been created yet.
    Net_Startup();
    // Room for the longest dotted IPv4 address, 15 characters, and its ending zero.
    char text[16] = "";
    // Clears anything a failed lookup may have written, so failure gives the empty text.
    if (!Net_ResolveToText(VVGetString(args, 0), text)) text[0] = '\0';
    RValue_Release(&result);
    RValue_MakeString(&result, text);
}

// network_destroy(id)
void F_NetworkDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Network_DestroySocket(VVGetInt32(args, 0));
}

// network_set_timeout(socket, read ms, write ms)
void F_NetworkSetTimeout(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The result if the id has no socket; otherwise SetTimeouts decides it.
    SetReal(result, 0);
    vvSocket* socket = Network_SocketOf(VVGetInt32(args, 0));
    if (socket != nullptr) SetReal(result, socket->SetTimeouts(VVGetInt32(args, 1), VVGetInt32(args, 2)));
}

// network_set_config(option, value)
void F_NetworkSetConfig(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, 0);
    const int32_t option = VVGetInt32(args, 0);
    // Argument 1 is a socket id for options 2 to 4 only. For 0 and 1 it is the setting itself and
    // must not be looked up as an id.
    NetSlot* slot = option >= 2 && option <= 4 ? Network_Slot(VVGetInt32(args, 1)) : nullptr;
    vvSocket* socket = slot != nullptr ? slot->socket : nullptr;
    switch (option) {
    case 0:
        g_NetConnectTimeout = VVGetInt32(args, 1);
        break;
    case 1:
        g_NetNonBlockingConnect = VVGetBool(args, 1);
        break;
    case 2:
    case 3:
        // Option 2 turns the flag on and option 3 turns it off. An unknown socket changes nothing
        // and still gives 0.
        if (socket != nullptr) socket->m_reliable = option == 2;
        break;
    case 4:
        if (socket != nullptr) SetReal(result, socket->SetHardClose());
        break;
    default:
        Error_ReportRuntime("network_set_config : unknown parameter", false);
        SetReal(result, -1);
        break;
    }
}

} // namespace

void Function_Network_Register()
{
    Network_Register();
    Function_Bind("network_create_socket", F_NetworkCreateSocket);
    Function_Bind("network_create_socket_ext", F_NetworkCreateSocketExt);
    Function_Bind("network_create_server", F_Form<CreateServer, false>);
    Function_Bind("network_create_server_raw", F_Form<CreateServer, true>);
    // The flag does not mean raw everywhere: for the server true is the raw form, while for
    // connecting and sending true is the form with login, framing or header.
    Function_Bind("network_connect", F_Form<Connect, true>);
    Function_Bind("network_connect_raw", F_Form<Connect, false>);
    Function_Bind("network_send_packet", F_Form<SendStream, true>);
    Function_Bind("network_send_raw", F_Form<SendStream, false>);
    Function_Bind("network_send_broadcast", F_NetworkSendBroadcast);
    Function_Bind("network_send_udp", F_Form<SendUDP, true>);
    Function_Bind("network_send_udp_raw", F_Form<SendUDP, false>);
    Function_Bind("network_resolve", F_NetworkResolve);
    Function_Bind("network_destroy", F_NetworkDestroy);
    Function_Bind("network_set_timeout", F_NetworkSetTimeout);
    Function_Bind("network_set_config", F_NetworkSetConfig);
}

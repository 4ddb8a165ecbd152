// Fuzz target of the packet reader: arbitrary bytes written in pieces of
// arbitrary sizes into a framed stream and read after each piece, by a socket
// of the game's own or by a server's client that has still to log in (the
// server judges its answer, and lets it go when the answer is wrong), whose
// buffer may count in the bound of all clients' packets, a small one or the
// game's, beside a client of another address that may hold all of the small
// one. Nothing may read outside the receive buffer, allocate what a header
// merely announces, deliver more bytes than came in, keep room in the bound
// once the socket is gone, or pass the bound; a client that gives its room
// way gives all of it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Platform_Socket.h"
#include "services/Network_Event.h"
#include "services/Network_Main.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"

namespace {

int64_t s_deliveredBytes = 0;

void Count(int32_t, const NetEventField* fields, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (fields[i].text == nullptr && std::strcmp(fields[i].key, "size") == 0)
            s_deliveredBytes += int64_t(fields[i].number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the framing, the reader and the bound, the second
    // the piece size; the stream must fit the local pair's queue, since
    // nothing drains it between writes.
    if (size < 3 || size > 60000) return 0;
    int handles[2], held[2];
    if (!Sock_Pair(handles)) return 0;
    if (!Sock_Pair(held)) {
        Sock_Close(handles[0]);
        Sock_Close(handles[1]);
        return 0;
    }
    g_NetworkServices.deliver = &Count;
    s_deliveredBytes = 0;
    {
        const bool awaitingAnswer = (data[0] & 2) != 0;
        vvServer server(false);
        vvSocket socket(kSocketTCP);
        socket.m_socket = handles[0];
        socket.AllocReceiveBuffer(kClientReceiveSize);
        socket.m_framed = (data[0] & 1) != 0 || awaitingAnswer;
        socket.m_debugger = (data[0] & 4) != 0;
        socket.m_state = awaitingAnswer ? kSocketAwaitingAnswer : kSocketConnected;
        socket.m_packetLimit = awaitingAnswer ? kClientAnswerSize : 1 << 16;
        socket.m_sharesPacketBound = (data[0] & 8) != 0;
        g_NetPacketBound = (data[0] & 16) != 0 ? 8192 : kNetPacketBoundBytes;
        // The other client holds all but the last byte of a 12 KiB packet:
        // 8 KiB in the bound.
        vvSocket holder(kSocketTCP);
        holder.m_socket = held[0];
        holder.AllocReceiveBuffer(kClientReceiveSize);
        holder.m_framed = true;
        holder.m_state = kSocketConnected;
        holder.m_sharesPacketBound = true;
        holder.m_acceptAddress = 1;
        if ((data[0] & 32) != 0) {
            uint8_t packet[12288 - 1] = {};
            Net_WriteFrameHeader(packet, uint32_t(sizeof(packet) + 1 - kFrameHeaderSize));
            Sock_Send(held[1], packet, int32_t(sizeof(packet)));
            holder.ReadPackets(nullptr);
            if (holder.m_boundHeld != 8192) __builtin_trap();
        }
        const size_t piece = 1 + data[1];
        for (size_t at = 2; at < size && !socket.m_peerGone; at += piece) {
            const size_t n = at + piece <= size ? piece : size - at;
            Sock_Send(handles[1], data + at, int32_t(n));
            socket.ReadPackets(awaitingAnswer ? &server : nullptr);
            if (socket.m_receiveCapacity > (1 << 17) + kClientReceiveSize) __builtin_trap();
        }
        if (s_deliveredBytes > int64_t(size)) __builtin_trap();
        if (Network_PacketBytesHeld() > g_NetPacketBound) __builtin_trap();
        if (holder.m_peerGone && (holder.m_boundHeld != 0 || holder.m_socket >= 0)) __builtin_trap();
    }
    if (Network_PacketBytesHeld() != 0) __builtin_trap();
    g_NetPacketBound = kNetPacketBoundBytes;
    Sock_Close(handles[1]);
    Sock_Close(held[1]);
    g_NetworkServices.deliver = nullptr;
    return 0;
}

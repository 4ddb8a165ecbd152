// Fuzz target of the packet reader: arbitrary bytes written in pieces of
// arbitrary sizes into a framed stream and read after each piece. Nothing may
// read outside the receive buffer, allocate what a header merely announces,
// or deliver more bytes than came in.
#include <cstddef>
#include <cstdint>

#include "platform/Platform_Socket.h"
#include "services/Network_Event.h"
#include "services/Network_Main.h"
#include "services/vvSocket.h"

namespace {

int64_t s_deliveredBytes = 0;

void Count(int32_t, const NetEventField* fields, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (fields[i].text == nullptr && fields[i].key[0] == 's') s_deliveredBytes += int64_t(fields[i].number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the framing and the piece sizes; the stream must
    // fit the local pair's queue, since nothing drains it between writes.
    if (size < 2 || size > 60000) return 0;
    int handles[2];
    if (!Sock_Pair(handles)) return 0;
    g_NetworkServices.deliver = &Count;
    s_deliveredBytes = 0;
    {
        vvSocket socket(kSocketTCP);
        socket.m_socket = handles[0];
        socket.AllocReceiveBuffer(kClientReceiveSize);
        socket.m_framed = (data[0] & 1) != 0;
        socket.m_state = kSocketConnected;
        socket.m_packetLimit = 1 << 16;
        const size_t piece = 1 + (data[0] >> 1);
        for (size_t at = 1; at < size && !socket.m_peerGone; at += piece) {
            const size_t n = at + piece <= size ? piece : size - at;
            Sock_Send(handles[1], data + at, int32_t(n));
            socket.ReadPackets(nullptr);
            if (socket.m_receiveCapacity > (1 << 17) + kClientReceiveSize) __builtin_trap();
        }
        if (s_deliveredBytes > int64_t(size)) __builtin_trap();
    }
    Sock_Close(handles[1]);
    g_NetworkServices.deliver = nullptr;
    return 0;
}

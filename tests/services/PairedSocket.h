// A socket of the network table's kind over one end of a local stream pair;
// the test writes into the other end, and reads the socket with its own calls.
#pragma once

#include <gtest/gtest.h>

#include "platform/Platform_Socket.h"
#include "services/vvSocket.h"
#include "support/ScriptedPeer.h"

struct PairedSocket {
    // The receive buffer of a socket the game made, or of a server's client.
    explicit PairedSocket(bool framed, int32_t receiveSize = kSocketReceiveSize)
    {
        int handles[2] = {-1, -1};
        EXPECT_TRUE(Sock_Pair(handles));
        socket.m_socket = handles[0];
        other = handles[1];
        socket.AllocReceiveBuffer(receiveSize);
        socket.m_framed = framed;
        socket.m_state = kSocketConnected;
    }
    ~PairedSocket() { Sock_Close(other); }
    PairedSocket(const PairedSocket&) = delete;
    PairedSocket& operator=(const PairedSocket&) = delete;

    // Writes all the bytes, blocking while the pair's queue is full; false
    // when the socket's end has gone.
    bool Write(const Bytes& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const int32_t r = Sock_Send(other, bytes.data() + sent, int32_t(bytes.size() - sent));
            if (r <= 0) return false;
            sent += size_t(r);
        }
        return true;
    }

    vvSocket socket{kSocketTCP};
    int other = -1;
};

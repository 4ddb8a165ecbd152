// Frames per second through a framed loopback connection (a client and a
// server of the network table in one process: the frame header, the send,
// the poll, the reassembly and a data event with its buffer per frame),
// beside a plain pair of loopback sockets doing the same copies (header and
// payload into a send block, one send, one receive, the payload copied out):
// the limit the framed path can approach.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Platform_Socket.h"
#include "services/Network_Event.h"
#include "services/Network_Main.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"

namespace {

constexpr int kFramesPerBatch = 64;

int64_t s_delivered = 0;

void CountDelivery(int32_t, const NetEventField* fields, int32_t)
{
    if (fields[0].number == double(kNetEventData)) ++s_delivered;
}

void BM_FramedLoopback(benchmark::State& state)
{
    const int32_t size = int32_t(state.range(0));
    Network_Register();
    Network_SetServerAddress("127.0.0.1");
    g_NetworkServices.deliver = &CountDelivery;
    const int32_t server = Network_CreateServer(kSocketTCP, 0, 4, false);
    const int32_t client = Network_CreateSocket(kSocketTCP);
    vvSocket* socket = Network_Slot(client)->socket;
    if (server < 0 || socket->ConnectAndLogin("127.0.0.1", Network_Slot(server)->server->m_pListen->m_port) != 0) {
        state.SkipWithError("no loopback login");
        return;
    }
    std::vector<uint8_t> payload(size_t(size), 0x42);
    for (auto _ : state) {
        s_delivered = 0;
        for (int i = 0; i < kFramesPerBatch; ++i) socket->SendPacket(payload.data(), size);
        while (s_delivered < kFramesPerBatch) Network_PollAll();
    }
    state.SetItemsProcessed(state.iterations() * kFramesPerBatch);
    state.SetBytesProcessed(state.iterations() * kFramesPerBatch * size);
    Network_DestroyAll();
    g_NetworkServices.deliver = nullptr;
}
BENCHMARK(BM_FramedLoopback)->Arg(16)->Arg(1024)->Arg(16384);

void BM_PlainSocketPair(benchmark::State& state)
{
    const int32_t size = int32_t(state.range(0));
    uint32_t loopback = 0;
    Sock_ParseDottedQuad("127.0.0.1", &loopback);
    const int listen = Sock_OpenTcp();
    Sock_Bind(listen, loopback, 0);
    Sock_Listen(listen, 1);
    int32_t port = 0;
    Sock_LocalAddress(listen, nullptr, &port);
    const int sender = Sock_OpenTcp();
    Sock_SetNoDelay(sender, true);
    Sock_Connect(sender, loopback, port);
    const int receiver = Sock_Accept(listen, nullptr, nullptr);
    std::vector<uint8_t> payload(size_t(size), 0x42);
    std::vector<uint8_t> block(size_t(size) + 12);
    std::vector<uint8_t> incoming(size_t(size) + 12);
    std::vector<uint8_t> delivered(static_cast<size_t>(size));
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerBatch; ++i) {
            Net_WriteFrameHeader(block.data(), uint32_t(size));
            std::memcpy(block.data() + 12, payload.data(), size_t(size));
            Sock_Send(sender, block.data(), int32_t(block.size()));
        }
        for (int i = 0; i < kFramesPerBatch; ++i) {
            int32_t got = 0;
            while (got < int32_t(incoming.size())) {
                Sock_Wait(receiver, true, false, 100);
                const int32_t r = Sock_Receive(receiver, incoming.data() + got, int32_t(incoming.size()) - got);
                if (r > 0) got += r;
            }
            std::memcpy(delivered.data(), incoming.data() + 12, size_t(size));
            benchmark::DoNotOptimize(delivered.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFramesPerBatch);
    state.SetBytesProcessed(state.iterations() * kFramesPerBatch * size);
    Sock_Close(sender);
    Sock_Close(receiver);
    Sock_Close(listen);
}
BENCHMARK(BM_PlainSocketPair)->Arg(16)->Arg(1024)->Arg(16384);

} // namespace

// The frame of the network tests: the builtins registered, servers bound to
// loopback, events recorded, runtime errors captured, and every socket and
// server closed afterwards; with helpers that call the network_* builtins,
// make payload buffers and poll until something has happened.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "foundation/Timing.h"
#include "services/Network_Admission.h"
#include "services/Network_Main.h"
#include "services/Rely_Main.h"
#include "services/vvServer.h"
#include "services/vvSocket.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/HangBound.h"
#include "support/ManualClock.h"
#include "support/SteppedTime.h"
#include "NetEvents.h"

class NetTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Network_SetServerAddress("127.0.0.1"));
        // The clients that give way among equals are picked by chance: the
        // same ones on every run.
        Admission_Seed(1);
        g_NetConnectTimeout = 2000;
        g_NetNonBlockingConnect = false;
    }
    void TearDown() override
    {
        Network_DestroyAll();
        for (int32_t buffer : m_buffers) Buffer_FreeIndex(buffer);
        Network_SetServerAddress("0.0.0.0");
        g_NetConnectTimeout = 50000;
        g_NetNonBlockingConnect = false;
        g_NetPacketBound = kNetPacketBoundBytes;
    }

    static double Call(const char* name, std::vector<RValue> args)
    {
        RValue result = CallBuiltin(name, std::move(args));
        const double value = RValue_Kind(&result) == VALUE_REAL ? result.val : -999;
        RValue_Release(&result);
        return value;
    }
    static double Connect(double socket, int32_t port, const char* builtin = "network_connect")
    {
        return Call(builtin, {MakeReal(socket), MakeText("127.0.0.1"), MakeReal(port)});
    }
    // The port a server of the table listens on.
    static int32_t PortOf(double server) { return Network_Slot(int32_t(server))->server->m_pListen->m_port; }
    // A fixed buffer holding the bytes; freed after the test.
    int32_t Payload(const std::string& text)
    {
        const int32_t index = Buffer_Create(int32_t(text.size()) + 8, eBuffer_Fixed, 1);
        std::memcpy(Buffer_FromIndex(index)->m_pData, text.data(), text.size());
        m_buffers.push_back(index);
        return index;
    }
    // Polls the table (letting a peer on its thread go on between polls)
    // until the condition holds; false when it never did.
    static bool PollUntil(const std::function<bool()>& done)
    {
        return WaitUntil([&] {
            Network_PollAll();
            return done();
        });
    }

    BuiltinRegistryScope m_registry;
    NetEventRecorder m_events;
    ErrorCapture m_errors;
    std::vector<int32_t> m_buffers;
};

// Puts a fresh null device in place as the run's device for one test and
// takes it away afterwards; the test reads what the engine sent from it.
#pragma once

#include <memory>

#include "gpu/GR_D3D.h"
#include "gpu/GR_Surface.h"
#include "gpu/null/GR_NullDevice.h"

class NullDeviceScope {
public:
    NullDeviceScope()
    {
        auto device = std::make_unique<CNullDevice>();
        m_pDevice = device.get();
        GRDeviceConfig config;
        config.width = 640;
        config.height = 480;
        m_pDevice->Create(config);
        m_pDevice->log.clear();
        g_GRDevice.device = std::move(device);
    }
    ~NullDeviceScope()
    {
        // A device that goes takes every surface with it.
        Surface_FreeAll();
        g_GRDevice.device.reset();
    }
    NullDeviceScope(const NullDeviceScope&) = delete;
    NullDeviceScope& operator=(const NullDeviceScope&) = delete;

    CNullDevice& operator*() const { return *m_pDevice; }
    CNullDevice* operator->() const { return m_pDevice; }

private:
    CNullDevice* m_pDevice;
};

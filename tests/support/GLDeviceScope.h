// Puts a GL device on the offscreen video driver in place as the run's device
// for one test and takes it away afterwards, with the textures and the vertex
// batch made on it. Where no GL context can be made the scope holds no
// device: the test checks it and skips.
#pragma once

#include <cstdlib>
#include <memory>

#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"

class GLDeviceScope {
public:
    GLDeviceScope(int width, int height)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::unique_ptr<IGRDevice> device = GR_CreateGLDevice();
        GRDeviceConfig config;
        config.width = width;
        config.height = height;
        if (!device->Create(config)) return;
        m_pDevice = device.get();
        g_GRDevice.device = std::move(device);
        g_GRDevice.backBufferWidth = width;
        g_GRDevice.backBufferHeight = height;
    }
    ~GLDeviceScope()
    {
        if (m_pDevice == nullptr) return;
        // A device that goes takes every surface with it.
        Surface_FreeAll();
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
        m_pDevice->Destroy();
        g_GRDevice.device.reset();
        g_GRDevice.backBufferWidth = g_GRDevice.backBufferHeight = 0;
    }
    GLDeviceScope(const GLDeviceScope&) = delete;
    GLDeviceScope& operator=(const GLDeviceScope&) = delete;

    // Null when no GL context could be made.
    IGRDevice* Device() const { return m_pDevice; }

private:
    IGRDevice* m_pDevice = nullptr;
};

// Puts a GL device on the offscreen video driver in place as the run's device
// for one test and takes it away afterwards, with the textures and the vertex
// batch made on it. Where no GL context can be made the scope holds no
// device: the test checks it and skips.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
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
        m_width = width;
        m_height = height;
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

    // Drawing starts over as at a run's start: a fresh texture table, the
    // state cache at its defaults, the viewport and the view over the whole
    // back buffer.
    void ResetDrawing() const
    {
        GR_Texture_ResetTable();
        GR_State_Init();
        GR_State_ResetDefaults();
        GR_SetViewport(0, 0, m_width, m_height);
        GR_D3D_SetViewProjection(0.0f, 0.0f, float(m_width), float(m_height), 0.0f);
    }

    // The back buffer after the batch is drawn, as engine colours (red in the
    // low byte) with alpha on top, rows top-down; false when it cannot be read.
    bool ReadScreen(std::vector<uint32_t>& pixels) const
    {
        GR_FlushBatch();
        pixels.assign(size_t(m_width) * size_t(m_height), 0);
        if (m_pDevice == nullptr || !m_pDevice->ReadRenderTarget(0, 0, m_width, m_height, pixels.data(), m_width * 4))
            return false;
        for (uint32_t& p : pixels) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        return true;
    }

private:
    IGRDevice* m_pDevice = nullptr;
    int m_width = 0, m_height = 0;
};

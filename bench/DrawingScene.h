// What the drawing benchmarks share: the run's device made at 1024 x 768 and
// put in place with the engine's states, view and world at their first
// values, and the timing of a scene's frames on it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "gpu/Matrix44.h"
#include "gpu/null/GR_NullDevice.h"

// The device in place for the life of the scene that holds it; the textures
// and batches made on it go with it.
class DrawingDevice {
public:
    explicit DrawingDevice(std::unique_ptr<IGRDevice> device) : m_device(device.get())
    {
        GRDeviceConfig config;
        config.width = 1024;
        config.height = 768;
        if (!device->Create(config)) return;
        g_GRDevice.device = std::move(device);
        GR_State_Init();
        GR_SetViewArea(0, 0, 1024, 768, 0);
        const Matrix44 identity = Matrix44::Identity();
        GR_SetMatrix(kGR_World, identity.m);
        m_made = true;
    }
    ~DrawingDevice()
    {
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
        if (m_made) {
            g_GRDevice.device->Destroy();
            g_GRDevice.device.reset();
        }
    }
    DrawingDevice(const DrawingDevice&) = delete;
    DrawingDevice& operator=(const DrawingDevice&) = delete;

    bool Made() const { return m_made; }
    IGRDevice* Get() const { return m_device; }
    // The frame's batch drawn and the frame ended.
    void EndFrame() const
    {
        GR_FlushBatch();
        GR_Batch_EndFrame();
        m_device->EndFrame();
    }

private:
    IGRDevice* m_device;
    bool m_made = false;
};

// Times scene.Frame(n) for the benchmark's argument n, reporting n items of
// the label a frame; skipped with the reason when the scene is not ready.
template <typename Scene>
void TimeFrames(benchmark::State& state, Scene& scene, const char* unready, const char* label)
{
    if (!scene.Ready()) {
        state.SkipWithError(unready);
        return;
    }
    auto* null = dynamic_cast<CNullDevice*>(scene.Device());
    const int count = int(state.range(0));
    for (auto _ : state) {
        scene.Frame(count);
        if (null != nullptr) {
            // The null device keeps every draw; a frame's record is dropped here.
            null->draws.clear();
            null->log.clear();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetLabel(label);
}

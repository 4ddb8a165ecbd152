// The runner's side of the frozen vertex buffer benchmark: the mesh of
// bench/peer/mesh (1,000,000 coloured triangles, MESH_TRIANGLES) written into
// a vertex buffer of a position-and-colour format, frozen, and submitted once
// a frame on the GL device in an 800x600 view, presented every frame. Run
// with swapfps.so preloaded, which counts the frames and ends the program;
// bench/run_pairs.sh mesh runs it in turns with the raw-GL peer.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "draw/Draw_State.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/VertexBuffer.h"
#include "gpu/VertexFormat.h"
#include "peer/mesh/mesh.h"

int main()
{
    const char* given = std::getenv("MESH_TRIANGLES");
    const int n = given != nullptr ? std::atoi(given) : 1000000;
    std::unique_ptr<IGRDevice> device = GR_CreateGLDevice();
    GRDeviceConfig config;
    config.width = 800;
    config.height = 600;
    if (!device->Create(config)) return 1;
    g_GRDevice.device = std::move(device);
    g_GRDevice.backBufferWidth = 800;
    g_GRDevice.backBufferHeight = 600;
    GR_State_Init();
    GR_State_ResetDefaults();
    GR_SetViewport(0, 0, 800, 600);
    GR_D3D_SetViewProjection(0, 0, 800, 600, 0);
    VertexFormat_Install();

    VertexFormat_Begin();
    VertexFormat_AddElement(3, kVertexUsagePosition);
    VertexFormat_AddElement(kVertexTypeColour, kVertexUsageColour);
    bool noFormat = false;
    VertexFormat* format = VertexFormat_Get(VertexFormat_End(noFormat));
    VertexBuffer& buffer = *VertexBuffer_Get(VertexBuffer_Create(uint32_t(n) * 3u * 16u));
    VertexBuffer_Begin(buffer, *format);
    Mesh_Fill(reinterpret_cast<MeshVertex*>(buffer.data.data()), n);
    buffer.writeOffset = n * 3 * 16;
    buffer.vertexCount = n * 3;
    buffer.formatId = format->id;
    buffer.buildingFormatId = -1;
    VertexBuffer_Freeze(buffer);

    for (;;) {
        GR_D3D_StartFrame();
        Draw_Clear(0xFF000000);
        VertexBuffer_Submit(buffer, kGR_TriangleList, nullptr);
        GR_D3D_EndFrame(true);
    }
}

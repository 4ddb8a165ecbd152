/*
 * Walks the mixer's source list and each source's buffer queue, turning every source that has left
 * its initial state into a row of text and boxes. The batch keeps the context locked for the whole
 * walk, since the links and positions read here belong to the mixer. Drawing goes through the
 * callbacks handed in, and nothing is drawn when the text or rect one is missing.
 */
#include "audio/Audio_DebugOverlay.h"

#include <cstdio>

#include "audio/Ogg_Audio.h"
#include "audio/mixer/Mixer_AL.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;

uint32_t StateColour(uint32_t state)
{
    if (state == AL_PAUSED) return 0xFF00FFFFu;
    if (state == AL_STOPPED) return 0xFF0000FFu;
    return kWhite;
}

template <typename... Values>
void Text(const AudioOverlayDraw& draw, float x, float y, uint32_t outline, uint32_t colour, const char* format,
          Values... values)
{
    // A longer line is cut to 255 characters and still ends in a null. The values must fit the
    // format's specifiers, hence the casts at the calls.
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    draw.text(x, y, outline, colour, text);
}

} // namespace

void Audio_DrawDebugOverlay(const AudioOverlayDraw& draw)
{
    const MixerBatch batch;
    const ALCcontext* context = batch.Context();
    if (context == nullptr || draw.text == nullptr || draw.rect == nullptr || draw.textWidth == nullptr) return;
    const float w3 = draw.textWidth("MMM");
    const float w5 = draw.textWidth("MMMMM");
    const float w8 = draw.textWidth("MMMMMMMM");
    draw.text(10, 100, kBlack, kWhite, "Audio Debug!");
    draw.text(10, 100 + draw.lineHeight, kBlack, kWhite, "Active Sources");
    float y = 100 + 2 * draw.lineHeight;
    for (const MixerSource* source = context->sourcesFirst; source != nullptr; source = source->next) {
        if (source->state == AL_INITIAL) continue;
        const uint32_t colour = StateColour(source->state);
        const MixerBuffer* current = source->currentBuffer;
        const float x1 = 10 + w3;
        // With w3 = 30 and w5 = 50, x1 is 40 and x5 is 40 + 90 + 50 = 180, which leaves the gain
        // column at 130 five characters wide.
        const float x5 = x1 + 3 * w3 + w5;
        Text(draw, 10, y, kBlack, colour, "%d", int(source->id));
        Text(draw, x1, y, kBlack, colour, "%d", current != nullptr ? int(current->id) : -1);
        Text(draw, x1 + w3, y, kBlack, colour, "%d", source->buffersProcessed);
        Text(draw, x1 + 2 * w3, y, kBlack, colour, "%d", source->buffersQueued);
        // Gain in steps of 1/65536: 0.5 shows as 32768.
        Text(draw, x1 + 3 * w3, y, kBlack, colour, "%d", int(source->appliedGain * 65536.0f));
        Text(draw, x5, y, kBlack, colour, "%-10s",
             current == nullptr ? "none" : current->label != nullptr ? current->label : "");
        Text(draw, x5 + 2 * w8, y, kBlack, colour, "%08x", unsigned(source->readPosition));
        float boxX = x5 + 3 * w8;
        for (const MixerBuffer* buffer = source->queueFirst; buffer != nullptr; buffer = buffer->queueNext) {
            draw.rect(boxX, y, boxX + 100, y + draw.lineHeight, colour);
            Text(draw, boxX + 40, y, 0, kRed, "%d", int(buffer->id));
            // An empty buffer would divide by zero. At position 11025 of 44100 the marker stands
            // 25 units into the 100-unit box.
            if (buffer == current && buffer->length > 0) {
                const float marker = boxX + float(source->readPosition) * 100.0f / float(buffer->length);
                draw.rect(marker, y, marker + 1, y + draw.lineHeight, kRed);
            }
            boxX += 105;
        }
        y += draw.lineHeight;
    }
}

void Audio_DrawSyncGroupDebug(const AudioOverlayDraw& draw)
{
    if (draw.text != nullptr && draw.rect != nullptr) COggAudio_DrawDebug(draw);
}

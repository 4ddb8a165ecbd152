/*
 * Mixes the playing sources of a context into one block of device output, then moves their read
 * cursors. Mixer_MixUpdate works out a source's speaker gains, resamples its buffer into a scratch
 * block, adds that to a float mix buffer under a gain ramp, and at the end converts the sum to the
 * device's sample format. It leaves the read cursors alone: Mixer_AdvanceSources moves them with
 * the same step arithmetic, so it has to follow a mix with the same frame count. Both hold the
 * context's lock while they walk the source list, and lateStartFrames carries a shortened first
 * pass from one to the other.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/mixer/Mixer_Device.h"
#include "foundation/Console.h"
#include "foundation/Timing.h"

// Stamp stored at the end of the last mix. 0 means that no mix has finished yet, and the
// late-start calculation is then skipped.
std::atomic<uint64_t> g_MixerLastMixTime{0};

namespace {

// A read position is a whole frame index plus a 14-bit fraction, so a fraction of 4096 out of
// 16384 lies a quarter of the way to the next frame.
constexpr uint32_t kFractionBits = 14;
constexpr uint32_t kFractionOne = 1u << kFractionBits;
constexpr uint32_t kFractionMask = kFractionOne - 1;

// Kept from pass to pass; only the mixing thread touches them.
std::vector<float> s_mixBuffer;
std::vector<float> s_scratch;

// Unsigned bytes are centred on 128: 0 becomes -1.0, 128 becomes 0.0 and 255 about 0.992.
inline float Decode8(const uint8_t* p) { return (float(*p) - 128.0f) / 128.0f; }
inline float Decode16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return float(v) / 32768.0f;
}
inline float DecodeFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

using Decoder = float (*)(const uint8_t*);

// The one resampler the six table entries share: linear interpolation between
// the frame under the cursor and the next one, with integer position steps.
// Frames are addressed by index and every index is checked against the
// buffer's length, so nothing outside a buffer is ever read.
template <int Channels, int Bytes, Decoder Decode>
int Resample(float* samples, int frames, const MixerBuffer* buffer, const MixerSource* source, uint32_t step)
{
    const MixerBuffer* current = buffer;
    const bool looping = source->looping != 0;
    // The cursor is followed in local copies, so mixing a pass does not change where the source
    // stands.
    uint32_t position = source->readPosition;
    uint32_t fraction = source->readFraction;
    constexpr uint32_t frameSize = uint32_t(Channels * Bytes);
    // The clamp below relies on this test, since length - 1 would wrap around for an empty buffer.
    if (current->length == 0) return 0;
    if (position >= current->length) position = current->length - 1;

    // Finds the frame to blend towards. At the end of a looping buffer that is the loop start,
    // otherwise the last frame is blended with itself. A loop start outside the buffer also falls
    // back to the current frame.
    auto nextOf = [&](const MixerBuffer* b, uint32_t pos, const MixerBuffer*& nb, uint32_t& npos) {
        nb = b;
        npos = pos + 1;
        if (npos >= b->length) {
            if (looping) {
                npos = b->loopStart + (npos - b->length);
                if (npos >= b->length) npos = pos;
            } else {
                npos = pos;
            }
        }
    };
    const MixerBuffer* nextBuffer;
    uint32_t nextPosition;
    nextOf(current, position, nextBuffer, nextPosition);
    for (int i = 0; i < frames; ++i) {
        const float t = float(fraction) / float(kFractionOne);
        const uint8_t* a = current->data + size_t(position) * frameSize;
        const uint8_t* b = nextBuffer->data + size_t(nextPosition) * frameSize;
        for (int c = 0; c < Channels; ++c)
            samples[i * Channels + c] = Decode(a + c * Bytes) * (1.0f - t) + Decode(b + c * Bytes) * t;

        // Whole frames in the fraction carry into the position. A fraction of 8192 plus a step of
        // 24576 (1.5 frames) is 32768, which moves two frames and leaves a fraction of 0.
        fraction += step;
        position += fraction >> kFractionBits;
        fraction &= kFractionMask;
        // One step can pass the end of a short loop several times: length 100, loop start 90 and
        // position 125 give 115, then 105, then 95.
        while (position >= current->length) {
            const uint32_t beyond = position - current->length;
            if (looping) {
                position = current->loopStart + beyond;
                // With the loop start at or past the length the position could never come back
                // inside, so the pass ends here.
                if (current->loopStart >= current->length) return i + 1;
            } else if (current->queueNext != nullptr && current->queueNext->length > 0) {
                current = current->queueNext;
                position = beyond + current->loopStart;
            } else {
                // The frame just written is the buffer's last one and counts.
                return i + 1;
            }
        }
        nextOf(current, position, nextBuffer, nextPosition);
    }
    return frames;
}

using Resampler = int (*)(float*, int, const MixerBuffer*, const MixerSource*, uint32_t);

Resampler FindResampler(int channels, int bytes)
{
    // The factor 5 keeps the pairs apart for sample sizes up to 4 bytes: mono 16-bit gives 7,
    // stereo float 14. Other combinations get no resampler, and Mixer_MixUpdate skips the source.
    switch (channels * 5 + bytes) {
    case 6: return Resample<1, 1, Decode8>;
    case 7: return Resample<1, 2, Decode16>;
    case 9: return Resample<1, 4, DecodeFloat>;
    case 11: return Resample<2, 1, Decode8>;
    case 12: return Resample<2, 2, Decode16>;
    case 14: return Resample<2, 4, DecodeFloat>;
    default: return nullptr;
    }
}

// To be mixed, a source must share a listener mask bit with the device. Mixer_AdvanceSources does
// not test the mask, so a playing source this device does not hear still moves on.
bool Heard(const MixerSource* source, const ALCdevice* device)
{
    return source->state == AL_PLAYING && source->currentBuffer != nullptr &&
           (source->listenerMask & device->listenerMask) != 0;
}

// A zero vector stays as it is instead of being divided by zero. A source at the listener's own
// position produces one.
void Normalise(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= length;
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Turns a distance into a gain by the source's own model. With reference distance 100, rolloff 1
// and distance 300, the inverse model gives 100 / 300 = 0.33, and the linear model with maximum
// 500 gives 1 - 200 / 400 = 0.5. Settings that would divide by zero give 1, as do clamped models
// whose maximum lies below the reference.
float Attenuation(const MixerSource* source, float dist)
{
    const float min = source->referenceDistance;
    const float max = source->maxDistance;
    const float r = source->rolloffFactor;
    auto inverse = [&](float d) {
        const float divisor = min + r * (d - min);
        return (min > 0.0f && divisor > 0.0f) ? min / divisor : 1.0f;
    };
    auto linear = [&](float d) {
        d = std::min(d, max);
        return max == min ? 1.0f : 1.0f - r * (d - min) / (max - min);
    };
    auto exponent = [&](float d) { return (d > 0.0f && min > 0.0f) ? std::pow(d / min, -r) : 1.0f; };
    const float clamped = std::min(std::max(dist, min), max);
    switch (source->distanceModel) {
    case AL_INVERSE_DISTANCE: return inverse(dist);
    case AL_INVERSE_DISTANCE_CLAMPED: return max < min ? 1.0f : inverse(clamped);
    case AL_LINEAR_DISTANCE: return linear(dist);
    case AL_LINEAR_DISTANCE_CLAMPED: return max < min ? 1.0f : linear(clamped);
    case AL_EXPONENT_DISTANCE: return exponent(dist);
    case AL_EXPONENT_DISTANCE_CLAMPED: return max < min ? 1.0f : exponent(clamped);
    default: return 1.0f;
    }
}

} // namespace

// Source frames per output frame in units of 1/16384: a 22050 Hz buffer at pitch 1 on a 44100 Hz
// device gives 8192. Mixing and advancing both take their step from here, which keeps them in
// agreement.
uint32_t Mixer_SourceStep(const MixerBuffer* buffer, float pitch, uint32_t deviceRate)
{
    const float ratio = float(double(buffer->sampleRate) * double(pitch) / double(deviceRate));
    const double step = double(ratio) * kFractionOne;
    // The limits come before the cast because converting a double outside the range of uint32_t is
    // undefined.
    return step >= 4294967295.0 ? 0xFFFFFFFFu : step <= 0.0 ? 0u : uint32_t(step);
}

// Weight of stereo channel f (0 or 1) in output j. On four outputs the left channel goes to 0 and
// 2 and the right one to 1 and 3; on six or eight, outputs 2 and 3 take half of both. A single
// output also takes half of each.
float Mixer_StereoSpreadWeight(int outputChannels, int f, int j)
{
    switch (outputChannels) {
    case 1: return j == 0 ? 0.5f : 0.0f;
    case 2: return j == f ? 1.0f : 0.0f;
    case 4: return (j == f || j == f + 2) ? 1.0f : 0.0f;
    case 6:
        if (j == 2 || j == 3) return 0.5f;
        return (j == f || j == f + 4) ? 1.0f : 0.0f;
    case 8:
        if (j == 2 || j == 3) return 0.5f;
        return (j == f || j == f + 4 || j == f + 6) ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}

// Adds to the destination instead of overwriting it, so the caller must clear the mix buffer
// before the first source.
void Mixer_AccumulateChannels(int sourceChannels, const float* samples, int outputChannels, float* destination,
                              float* current, const float* target, int rampFrames, int start, int frames)
{
    for (int f = 0; f < sourceChannels; ++f) {
        for (int j = 0; j < outputChannels; ++j) {
            const float w = sourceChannels == 1   ? 1.0f
                            : sourceChannels == 2 ? Mixer_StereoSpreadWeight(outputChannels, f, j)
                                                  : 0.0f;
            float m = current[j] * w;
            // For a mono source going from gain 0 to 1 with rampFrames 4 the slope is 0.25, and
            // the frames get 0, 0.25, 0.5 and 0.75. With rampFrames 0 the gains in current hold
            // from the first frame.
            const float s = rampFrames < 1 ? 0.0f : (target[j] * w - m) / float(rampFrames);
            int k = 0;
            if (std::fabs(s) > 1.1920929e-7f) {
                const int rampLength = std::min(frames, rampFrames);
                for (; k < rampLength; ++k) {
                    destination[(start + k) * outputChannels + j] += samples[k * sourceChannels + f] * m;
                    m += s;
                }
                if (k == rampFrames) m = target[j];
                current[j] = m;
            }
            // Continues at the frame where the ramp ended, or at frame 0 if there was none. A
            // constant gain of 0.001 or less adds nothing.
            if (std::fabs(m) > 0.001f)
                for (; k < frames; ++k)
                    destination[(start + k) * outputChannels + j] += samples[k * sourceChannels + f] * m;
        }
    }
}

void Mixer_ComputeSourceGains(const MixerSource* source, const ALCcontext* context, const ALCdevice* device,
                              float gain, float* gains)
{
    float p[3] = {source->position[0], source->position[1], source->position[2]};
    float d[3] = {source->direction[0], source->direction[1], source->direction[2]};
    // A relative source already has its position and direction in listener space.
    if (source->relative == 0) {
        float n[3] = {context->listenerAt[0], context->listenerAt[1], context->listenerAt[2]};
        float v[3] = {context->listenerUp[0], context->listenerUp[1], context->listenerUp[2]};
        Normalise(n);
        Normalise(v);
        // Forward cross up points right: forward (0, 0, -1) and up (0, 1, 0) give (1, 0, 0). After
        // the projection x runs right, y up and z backwards, which is what Mixer_DirectionToPanRow
        // expects.
        float u[3] = {n[1] * v[2] - n[2] * v[1], n[2] * v[0] - n[0] * v[2], n[0] * v[1] - n[1] * v[0]};
        Normalise(u);
        for (int i = 0; i < 3; ++i) p[i] -= context->listenerPosition[i];
        const float pl[3] = {Dot(p, u), Dot(p, v), -Dot(p, n)};
        const float dl[3] = {Dot(d, u), Dot(d, v), -Dot(d, n)};
        std::memcpy(p, pl, sizeof p);
        std::memcpy(d, dl, sizeof d);
    }
    float s[3] = {-p[0], -p[1], -p[2]};
    Normalise(s);
    Normalise(d);
    const float dist = std::sqrt(Dot(p, p));
    const float a = Attenuation(source, dist);

    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const float cosine = std::max(-1.0f, std::min(1.0f, Dot(d, s)));
    const float angle = std::acos(cosine) * 180.0f / 3.14159265f;
    const float inner = source->coneInnerAngle;
    const float outer = source->coneOuterAngle;
    const float o = source->coneOuterGain;
    float k = 1.0f;
    // Between the two cone angles the gain slides from 1 to the outer gain: inner 60, outer 120,
    // outer gain 0.2 and an angle of 90 give 1 - 0.8 * 0.5 = 0.6.
    if (inner <= angle && angle <= outer)
        k = outer > inner ? 1.0f + (o - 1.0f) * (angle - inner) / (outer - inner) : 1.0f;
    else if (angle > outer)
        k = o;

    float g = a * gain * k;
    // The minimum is applied last and so wins if the two limits conflict. The listener's gain
    // follows and is not bound by either.
    g = std::min(g, source->maxGain);
    g = std::max(g, source->minGain);
    g *= context->listenerGain;

    const int speakers = std::min(std::max(device->speakerCount, 0), 9);
    for (int i = 0; i < 9; ++i) gains[i] = 0.0f;
    if (source->unpanned != 0) {
        for (int i = 0; i < speakers; ++i) gains[i] = g;
        return;
    }
    // Inside the reference distance the direction comes out shorter than 1, and the missing part
    // is spread evenly. With reference 100 and a source 50 to the right, dir is 0.5, and each of
    // two speakers gets 0.5 / sqrt(2) = 0.35 besides half its panned gain. Height has the same
    // effect, because only x and z enter dir.
    const float l = std::max(dist, source->referenceDistance);
    float x = p[0], z = p[2];
    if (l > 0.0f) {
        x /= l;
        z /= l;
    }
    const int row = Mixer_DirectionToPanRow(x, z);
    const float dir = std::min(1.0f, std::sqrt(x * x + z * z));
    const float ambient = speakers > 0 ? (1.0f - dir) / std::sqrt(float(speakers)) : 0.0f;
    for (int i = 0; i < speakers; ++i) {
        const int channel = std::min(std::max(device->speakerChannels[i], 0), 8);
        gains[i] = (device->panning[row][channel] * dir + ambient) * g;
    }
}

void Mixer_MixUpdate(ALCdevice* device, void* out, uint32_t frames)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr || device == nullptr || frames == 0) return;
    MutexGuard guard(context->lock);
    const int outChannels = Mixer_FormatChannels(device->format);
    const int outBytes = Mixer_FormatBytes(device->format);
    if (outChannels <= 0) return;
    if (s_mixBuffer.size() < size_t(frames) * size_t(outChannels)) s_mixBuffer.resize(size_t(frames) * outChannels);
    std::fill(s_mixBuffer.begin(), s_mixBuffer.begin() + size_t(frames) * outChannels, 0.0f);
    // Two floats per frame are enough, as FindResampler offers nothing wider than stereo.
    if (s_scratch.size() < size_t(frames) * 2) s_scratch.resize(size_t(frames) * 2);
    const uint64_t lastMix = g_MixerLastMixTime.load();

    for (MixerSource* source = context->sourcesFirst; source != nullptr; source = source->next) {
        if (!Heard(source, device)) continue;
        const MixerBuffer* buffer = source->currentBuffer;
        uint32_t start = 0;
        uint32_t n = frames;
        source->lateStartFrames = 0;
        // A source still at its first frame may begin partway into the block. A delay that is not
        // positive or reaches past the block is ignored. lateStartFrames tells
        // Mixer_AdvanceSources how many frames were asked for.
        if (source->readPosition == 0 && lastMix > 0) {
            const int64_t delay =
                (int64_t(source->startStamp) - int64_t(lastMix)) * int64_t(buffer->sampleRate) / 1000000;
            if (delay > 0 && delay < int64_t(frames)) {
                start = uint32_t(delay);
                n = frames - start;
                source->lateStartFrames = int32_t(n);
            }
        }
        float target[9];
        Mixer_ComputeSourceGains(source, context, device, source->gain, target);
        // A source that just started has no gains of its own yet: it starts at
        // its target instead of ramping from silence.
        const bool justStarted = source->justStarted != 0;
        if (justStarted) {
            source->appliedGain = source->gain;
            std::memcpy(source->appliedChannelGains, target, sizeof target);
            source->justStarted = 0;
        }
        const int channels = Mixer_FormatChannels(buffer->format);
        const int bytes = Mixer_FormatBytes(buffer->format);
        Resampler resample = FindResampler(channels, bytes);
        if (resample == nullptr || buffer->data == nullptr) {
            g_pDebugConsole->Output("no mixing function for %d source channels %d source bytes\n", channels, bytes);
            continue;
        }
        const uint32_t step = Mixer_SourceStep(buffer, source->pitch, device->frequency);
        const int produced = resample(s_scratch.data(), int(n), buffer, source, step);
        // The destination pointer already includes the late start, hence the start of 0. The ramp
        // spans n frames, so a source that runs out earlier stops partway along it.
        Mixer_AccumulateChannels(channels, s_scratch.data(), outChannels, s_mixBuffer.data() + size_t(start) * outChannels,
                                 source->appliedChannelGains, target, justStarted ? 0 : int(n), 0,
                                 std::min(produced, int(n)));
        std::memcpy(source->appliedChannelGains, target, sizeof target);
        source->appliedGain = source->gain;
    }

    const size_t count = size_t(frames) * outChannels;
    if (outBytes == 2) {
        int16_t* o = static_cast<int16_t*>(out);
        for (size_t i = 0; i < count; ++i) {
            // 1.0 becomes 32768, one more than int16_t can hold, so the clamp must come before the
            // cast.
            float v = float(double(s_mixBuffer[i]) * 32768.0);
            v = std::min(32767.0f, std::max(-32768.0f, v));
            o[i] = int16_t(v);
        }
    } else if (outBytes == 4) {
        std::memcpy(out, s_mixBuffer.data(), count * sizeof(float));
    } else if (outBytes == 1) {
        // 8-bit output is unsigned around 128; leaving it untouched would
        // play silence (or stale noise) on such a device.
        uint8_t* o = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < count; ++i) {
            float v = std::min(127.0f, std::max(-128.0f, float(double(s_mixBuffer[i]) * 128.0)));
            o[i] = uint8_t(int(v) + 128);
        }
    }
    g_MixerLastMixTime.store(uint64_t(Timing_Time()));
}

void Mixer_AdvanceSources(ALCdevice* device, uint32_t frames)
{
    ALCcontext* context = g_MixerContext.load();
    if (context == nullptr || device == nullptr) return;
    MutexGuard guard(context->lock);
    for (MixerSource* source = context->sourcesFirst; source != nullptr; source = source->next) {
        if (source->state != AL_PLAYING || source->currentBuffer == nullptr) continue;
        // A late source used only part of the block, and moving it by the full count would skip
        // frames that were not mixed.
        const uint32_t n = source->lateStartFrames > 0 ? uint32_t(source->lateStartFrames) : frames;
        source->lateStartFrames = 0;
        const uint32_t step = Mixer_SourceStep(source->currentBuffer, source->pitch, device->frequency);
        // The product needs 64 bits for large steps. A step of 8192 over 1024 frames gives
        // 8388608, which is 512 whole frames and a fraction of 0.
        const uint64_t total = uint64_t(source->readFraction) + uint64_t(step) * n;
        uint64_t position = uint64_t(source->readPosition) + (total >> kFractionBits);
        source->readFraction = uint32_t(total & kFractionMask);
        while (source->currentBuffer != nullptr && position >= source->currentBuffer->length) {
            MixerBuffer* buffer = source->currentBuffer;
            if (source->looping != 0 && buffer->loopStart < buffer->length) {
                // Length 1000, loop start 200 and position 2700 give 200 + 1700 % 800 = 300. The
                // remainder settles any number of loops at once, and the test above keeps its
                // divisor above 0.
                position = buffer->loopStart + (position - buffer->length) % (buffer->length - buffer->loopStart);
            } else if (source->queueFirst != nullptr) {
                // The rest of the position carries into the next queued buffer, and the loop goes
                // round again if that one is passed too. Running off the last one stops the source
                // and leaves it without a current buffer.
                position -= buffer->length;
                ++source->buffersProcessed;
                source->currentBuffer = buffer->queueNext;
                if (source->currentBuffer == nullptr) {
                    position = 0;
                    source->state = AL_STOPPED;
                }
            } else {
                // Position 0 would still be at the end of a buffer cut to no
                // frames at all.
                position = 0;
                source->state = AL_STOPPED;
                break;
            }
        }
        source->readPosition = uint32_t(position);
    }
}

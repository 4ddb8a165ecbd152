#include "audio/Mp3_Decode.h"

#include <mpg123.h>

#include <memory>

namespace {

// 2^30 bytes of samples at most: far more than any music the legacy system
// plays, and a bound no header or frame count can raise.
constexpr size_t kMaxSamples = size_t(1) << 29;

struct HandleFree {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};

} // namespace

bool Mp3_Decode(const uint8_t* bytes, size_t size, Mp3Sound& sound)
{
    sound = Mp3Sound{};
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleFree> handle(mpg123_new(nullptr, &error));
    if (handle == nullptr) {
        sound.problem = mpg123_plain_strerror(error);
        return false;
    }
    mpg123_handle* mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Every rate the library offers, always as signed 16-bit samples.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh) != MPG123_OK || mpg123_feed(mh, bytes, size) != MPG123_OK) {
        sound.problem = mpg123_strerror(mh);
        return false;
    }
    std::vector<unsigned char> block(16384);
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mh, block.data(), block.size(), &done);
        if (sound.samples.size() + done / 2 > kMaxSamples) {
            sound.problem = "the decoded sound is too long";
            break;
        }
        const auto* decoded = reinterpret_cast<const int16_t*>(block.data());
        sound.samples.insert(sound.samples.end(), decoded, decoded + done / 2);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            // A format change mid-file would garble what was decoded so far.
            if (sound.channels != 0 && (sound.rate != rate || sound.channels != channels)) {
                sound.problem = "the sample format changes inside the file";
                break;
            }
            sound.rate = int32_t(rate);
            sound.channels = channels;
        } else if (result == MPG123_NEED_MORE || result == MPG123_DONE) {
            // The input has run out: bytes left in the feeder are the start
            // of a frame the file does not finish.
            long left = 0;
            double unused = 0.0;
            if (mpg123_getstate(mh, MPG123_BUFFERFILL, &left, &unused) == MPG123_OK && left > 0)
                sound.problem = "the file ends inside a frame";
            break;
        } else if (result != MPG123_OK) {
            sound.problem = mpg123_strerror(mh);
            break;
        }
    }
    if (sound.channels > 0) sound.samples.resize(sound.samples.size() - sound.samples.size() % size_t(sound.channels));
    if (sound.samples.empty() || sound.channels == 0) {
        if (sound.problem.empty()) sound.problem = "no MP3 audio frames found";
        sound.samples.clear();
        return false;
    }
    return true;
}

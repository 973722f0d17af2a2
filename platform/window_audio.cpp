// The window backend's beep: one prepared OpenAL tone, silent (with one line saying so) without an audio device.
#include "platform/window_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Audio {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint buffer = 0, source = 0;
    bool ready = false;
};
Audio g_audio;

std::vector<int16_t> beep_samples() {
    constexpr int kRate = 44100;
    constexpr int kCount = kRate / 5;  // 0.2 s
    constexpr int kFade = kRate / 200;  // 5 ms against clicks at both ends
    constexpr double kTwoPi = 6.283185307179586;
    std::vector<int16_t> samples(kCount);
    for (int n = 0; n < kCount; ++n) {
        const double fade = std::min({1.0, n / double(kFade), (kCount - 1 - n) / double(kFade)});
        samples[n] = static_cast<int16_t>(std::lrint(9000.0 * fade * std::sin(kTwoPi * 783.99 * n / kRate)));
    }
    return samples;
}

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card OpenAL reports each backend it fails to
// open, and the ALSA library it loads adds lines of its own. Both are hushed
// before the device is opened; one line of ours says what it means. A log
// level the user set for OpenAL is kept. The ALSA library is the one OpenAL
// loads itself, so its error handler is set there too; it stays loaded.
void hush_audio_probing() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignore_alsa_error);
}

}  // namespace

void open_audio() {
    hush_audio_probing();
    g_audio.device = alcOpenDevice(nullptr);
    if (!g_audio.device) {
        std::fprintf(stderr, "quellar: the beep is silent: no audio device found\n");
        return;
    }
    g_audio.context = alcCreateContext(g_audio.device, nullptr);
    if (g_audio.context && alcMakeContextCurrent(g_audio.context)) {
        const std::vector<int16_t> samples = beep_samples();
        alGetError();
        alGenBuffers(1, &g_audio.buffer);
        alBufferData(g_audio.buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2),
                     44100);
        alGenSources(1, &g_audio.source);
        alSourcei(g_audio.source, AL_BUFFER, static_cast<ALint>(g_audio.buffer));
        g_audio.ready = alGetError() == AL_NO_ERROR;
    }
    if (!g_audio.ready) std::fprintf(stderr, "quellar: the beep is silent: the audio device could not be used\n");
}

void play_beep() {
    if (!g_audio.ready) return;
    alSourceStop(g_audio.source);
    alSourcePlay(g_audio.source);
}

void close_audio() {
    if (g_audio.ready) {
        alSourceStop(g_audio.source);
        alDeleteSources(1, &g_audio.source);
        alDeleteBuffers(1, &g_audio.buffer);
    }
    alcMakeContextCurrent(nullptr);
    if (g_audio.context) alcDestroyContext(g_audio.context);
    if (g_audio.device) alcCloseDevice(g_audio.device);
    g_audio = Audio{};
}

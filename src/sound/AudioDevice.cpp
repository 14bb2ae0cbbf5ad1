#include "sound/AudioDevice.h"

#include <QLibrary>

#include <SDL.h>

#include <optional>

namespace fb::sound {
namespace {

// SDL2 is opened with the first sound rather than linked, so that a start that plays nothing does
// not load it and the libraries it brings.
struct Sdl {
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_OpenAudioDevice) openAudioDevice;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice;
    decltype(&SDL_GetAudioDeviceStatus) getAudioDeviceStatus;
};

template <typename F>
bool resolve(QLibrary& lib, const char* name, F& f) {
    f = reinterpret_cast<F>(lib.resolve(name));
    return f != nullptr;
}

// Null when SDL2 is not installed: then there is no audio device, as with no usable driver.
const Sdl* sdl() {
    static const std::optional<Sdl> loaded = []() -> std::optional<Sdl> {
        // Never unloaded: SDL's audio thread and its drivers stay with the process.
        QLibrary lib(QStringLiteral("SDL2-2.0"), 0);
        if (!lib.load()) return std::nullopt;
        Sdl s{};
        if (!resolve(lib, "SDL_SetHint", s.setHint) || !resolve(lib, "SDL_InitSubSystem", s.initSubSystem) ||
            !resolve(lib, "SDL_QuitSubSystem", s.quitSubSystem) ||
            !resolve(lib, "SDL_OpenAudioDevice", s.openAudioDevice) ||
            !resolve(lib, "SDL_PauseAudioDevice", s.pauseAudioDevice) ||
            !resolve(lib, "SDL_CloseAudioDevice", s.closeAudioDevice) ||
            !resolve(lib, "SDL_GetAudioDeviceStatus", s.getAudioDeviceStatus))
            return std::nullopt;
        return s;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(Mixer& mixer, int rate, int channels, const QString& appName) {
    const Sdl* const s = sdl();
    if (!s) return nullptr;
    s->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    s->setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, appName.toUtf8().constData());
    if (s->initSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<AudioDevice> dev(new AudioDevice(mixer, rate, channels));
    if (!dev->openDevice()) return nullptr;  // the destructor ends the subsystem again
    return dev;
}

bool AudioDevice::openDevice() {
    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels_);
    // Small buffers keep the delay from a key press to its click short.
    want.samples = 512;
    want.callback = &AudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = sdl()->openAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0) {
        dead_ = true;
        return false;
    }
    id_ = id;
    mixer_.setFormat(have.freq, have.channels);
    sdl()->pauseAudioDevice(id, 0);
    return true;
}

AudioDevice::~AudioDevice() {
    if (id_ != 0) sdl()->closeAudioDevice(id_);
    sdl()->quitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::alive() const {
    return !dead_ && (id_ == 0 || sdl()->getAudioDeviceStatus(id_) != SDL_AUDIO_STOPPED);
}

void AudioDevice::suspend() {
    if (id_ == 0) return;
    // A paused SDL device still runs its thread and sends silence to the server; closed, it costs nothing.
    sdl()->closeAudioDevice(id_);
    id_ = 0;
}

bool AudioDevice::resume() {
    if (dead_) return false;
    if (id_ != 0) return true;
    return openDevice();
}

void AudioDevice::callback(void* user, unsigned char* stream, int len) {
    auto* self = static_cast<AudioDevice*>(user);
    const int channels = self->mixer_.outChannels();
    // len is in bytes: 4096 bytes of stereo floats are 512 frames.
    const auto frames = static_cast<std::size_t>(len) / (sizeof(float) * static_cast<std::size_t>(channels));
    self->mixer_.mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace fb::sound

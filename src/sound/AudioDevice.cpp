#include "sound/AudioDevice.h"

#include <SDL.h>

namespace fb::sound {

std::unique_ptr<AudioDevice> AudioDevice::open(Mixer& mixer, int rate, int channels, const QString& appName) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, appName.toUtf8().constData());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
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
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0) {
        dead_ = true;
        return false;
    }
    id_ = id;
    mixer_.setFormat(have.freq, have.channels);
    SDL_PauseAudioDevice(id, 0);
    return true;
}

AudioDevice::~AudioDevice() {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::alive() const { return !dead_ && (id_ == 0 || SDL_GetAudioDeviceStatus(id_) != SDL_AUDIO_STOPPED); }

void AudioDevice::suspend() {
    if (id_ == 0) return;
    // A paused SDL device still runs its thread and sends silence to the server; closed, it costs nothing.
    SDL_CloseAudioDevice(id_);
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
    const auto frames = static_cast<std::size_t>(len) / (sizeof(float) * static_cast<std::size_t>(channels));
    self->mixer_.mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace fb::sound

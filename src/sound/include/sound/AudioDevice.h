#pragma once
// The SDL audio output: its callback only pulls float frames from the mixer.

#include "sound/Mixer.h"

#include <QString>

#include <memory>

namespace fb::sound {

class AudioDevice {
public:
    // Opens the default output at about rate/channels and sets the mixer to what the device took;
    // null when SDL has no usable audio driver or device.
    static std::unique_ptr<AudioDevice> open(Mixer& mixer, int rate, int channels, const QString& appName);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False once the device has gone away (unplugged, server lost).
    bool alive() const;

private:
    AudioDevice(Mixer& mixer, unsigned id) : mixer_(mixer), id_(id) {}
    static void callback(void* user, unsigned char* stream, int len);

    Mixer& mixer_;
    unsigned id_;
};

}  // namespace fb::sound

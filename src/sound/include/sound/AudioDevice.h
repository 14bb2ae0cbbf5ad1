#pragma once
// The SDL audio output: its callback only pulls float frames from the mixer.
//
// While nothing plays the output can be suspended: the SDL device is closed (no audio thread runs,
// nothing is mixed or sent to the sound server) and opened again, with the same wishes, by resume().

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

    // False once the device has gone away (unplugged, server lost). A suspended device is alive.
    bool alive() const;

    // Closes the output until resume(); does nothing when already suspended.
    void suspend();
    // Opens the output again and starts it; false when it can no longer be opened (the device is
    // then dead: alive() is false).
    bool resume();
    bool suspended() const { return id_ == 0 && !dead_; }

private:
    AudioDevice(Mixer& mixer, int rate, int channels) : mixer_(mixer), rate_(rate), channels_(channels) {}
    bool openDevice();
    static void callback(void* user, unsigned char* stream, int len);

    Mixer& mixer_;
    int rate_, channels_;  // as wished
    unsigned id_ = 0;
    bool dead_ = false;
};

}  // namespace fb::sound

#pragma once
// The plain C interface of fareboard-midi.so, the module that renders MIDI files. A change of
// meaning or layout raises FB_MIDI_MODULE_ABI, so that a program never calls a module it does not know.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FB_MIDI_MODULE_ABI 1
#define FB_MIDI_MODULE_ENTRY "fareboard_midi_api"

// Gives a buffer of at least samples floats that keeps what the last one held; null stops the render.
typedef float* (*fb_midi_buffer_fn)(void* context, size_t samples);

struct fb_midi_api {
    int abi;  // FB_MIDI_MODULE_ABI
    // A synthesiser at rate with the soundfont loaded; null when either cannot be had.
    void* (*open)(const char* soundFont, int rate);
    void (*close)(void* synth);
    // Renders a cleaned standard MIDI file as interleaved stereo floats in [-1, 1] at the synthesiser's
    // rate, for at most maxFrames frames and maxTailFrames of ringing out after the last event. Returns
    // the frames of the tune; 0 when it has no sound (no playable file).
    size_t (*render)(void* synth, const unsigned char* smf, size_t size, size_t maxFrames, size_t maxTailFrames,
                     fb_midi_buffer_fn buffer, void* context);
};

typedef const struct fb_midi_api* (*fb_midi_entry_fn)(void);

#ifdef __cplusplus
}
#endif

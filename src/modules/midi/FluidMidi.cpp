// The MIDI module: FluidSynth behind the plain interface of modules/MidiModule.h. Only the program's
// first MIDI play loads it, and with it FluidSynth and the many libraries that FluidSynth links.

#include "modules/MidiModule.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr int kBlock = 512;

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int rate = 0;
};

void closeSynth(void* p) {
    auto* s = static_cast<Synth*>(p);
    if (!s) return;
    if (s->synth) delete_fluid_synth(s->synth);
    if (s->settings) delete_fluid_settings(s->settings);
    delete s;
}

void* openSynth(const char* soundFont, int rate) {
    if (!soundFont || rate <= 0) return nullptr;
    // FluidSynth reports to stderr by default; a bad file is silent here.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    auto* s = new Synth;
    s->settings = new_fluid_settings();
    if (!s->settings) {
        closeSynth(s);
        return nullptr;
    }
    fluid_settings_setnum(s->settings, "synth.sample-rate", rate);
    fluid_settings_setnum(s->settings, "synth.gain", 0.4);
    fluid_settings_setint(s->settings, "synth.lock-memory", 0);
    fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
    // Reverb, chorus and the default fourth-order interpolation each cost a fifth to a third of the
    // render time, and are hardly heard in a chime or a short tune through a bus's small speaker.
    fluid_settings_setint(s->settings, "synth.chorus.active", 0);
    fluid_settings_setint(s->settings, "synth.reverb.active", 0);
    fluid_settings_setstr(s->settings, "player.timing-source", "sample");
    fluid_settings_setint(s->settings, "player.reset-synth", 0);  // reset below, keeping the interpolation
    s->synth = new_fluid_synth(s->settings);
    if (!s->synth || fluid_synth_sfload(s->synth, soundFont, 1) == FLUID_FAILED) {
        closeSynth(s);
        return nullptr;
    }
    s->rate = rate;
    return s;
}

size_t render(void* p, const unsigned char* smf, size_t size, size_t maxFrames, size_t maxTail,
              fb_midi_buffer_fn buffer, void* context) {
    auto* s = static_cast<Synth*>(p);
    if (!s || !smf || size == 0 || !buffer) return 0;
    fluid_synth_t* synth = s->synth;
    const std::size_t rate = static_cast<std::size_t>(s->rate);
    fluid_synth_system_reset(synth);
    fluid_synth_set_interp_method(synth, -1, FLUID_INTERP_LINEAR);
    fluid_player_t* player = new_fluid_player(synth);
    if (!player) return 0;
    if (fluid_player_add_mem(player, smf, size) != FLUID_OK || fluid_player_play(player) != FLUID_OK) {
        delete_fluid_player(player);
        return 0;
    }
    std::size_t frames = 0, tail = 0, lastLoud = 0, endFrames = 0;
    bool anyEvent = false;
    float* samples = nullptr;
    while (frames < maxFrames) {
        // The player itself goes on for seconds after the last voice; the tune ends at its last tick
        // here and rings out below. A file that failed to load has no ticks at all.
        const bool playing =
            fluid_player_get_status(player) == FLUID_PLAYER_PLAYING &&
            (frames == 0 || fluid_player_get_current_tick(player) < fluid_player_get_total_ticks(player));
        if (!playing) {
            if (tail == 0) endFrames = frames;
            if (tail >= maxTail || (fluid_synth_get_active_voice_count(synth) == 0 && frames - lastLoud > rate / 10))
                break;
            tail += kBlock;
        }
        samples = buffer(context, (frames + kBlock) * 2);
        if (!samples) break;
        float* block = samples + frames * 2;
        if (fluid_synth_write_float(synth, kBlock, block, 0, 2, block, 1, 2) != FLUID_OK) break;
        for (int i = 0; i < kBlock * 2; ++i)
            if (std::fabs(block[i]) > 1e-4f) {
                lastLoud = frames + kBlock;
                anyEvent = true;
                break;
            }
        frames += kBlock;
    }
    fluid_player_stop(player);
    delete_fluid_player(player);
    fluid_synth_system_reset(synth);
    if (tail == 0) endFrames = frames;  // cut off at the longest length
    // A file that failed to load ends at once; a valid silent one lasts its length.
    if (!samples || (!anyEvent && endFrames <= 2 * kBlock)) return 0;
    // The tune lasts to its last event, and on while its notes ring out.
    frames = std::max(endFrames, std::min(frames, lastLoud + rate / 20));
    for (std::size_t i = 0; i < frames * 2; ++i) samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
    return frames;
}

constexpr fb_midi_api kApi{FB_MIDI_MODULE_ABI, openSynth, closeSynth, render};

}  // namespace

extern "C" __attribute__((visibility("default"))) const fb_midi_api* fareboard_midi_api(void) { return &kApi; }

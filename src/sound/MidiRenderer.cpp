#include "sound/MidiRenderer.h"

#include "sound/MidiFile.h"

#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace fb::sound {
namespace {

constexpr qint64 kMaxMidiBytes = 16 * 1024 * 1024;
constexpr int kBlock = 512;
// After the last event, notes ring out until quiet, for at most this long.
constexpr int kMaxTailSeconds = 4;

}  // namespace

MidiRenderer::MidiRenderer(QString soundFontPath) : soundFont_(std::move(soundFontPath)) {}

MidiRenderer::~MidiRenderer() { unload(); }

void MidiRenderer::unload() {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
    rate_ = 0;
}

bool MidiRenderer::load(int rate) {
    if (synth_ && rate_ == rate) return true;
    unload();
    if (rate <= 0 || !QFileInfo(soundFont_).isFile()) return false;
    // FluidSynth reports to stderr by default; a bad file is silent here.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", rate);
    fluid_settings_setnum(settings_, "synth.gain", 0.4);
    fluid_settings_setint(settings_, "synth.lock-memory", 0);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    // Reverb, chorus and the default fourth-order interpolation each cost a fifth to a third of the
    // render time, and are hardly heard in a chime or a short tune through a bus's small speaker.
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    fluid_settings_setint(settings_, "player.reset-synth", 0);  // reset below, keeping the interpolation
    synth_ = new_fluid_synth(settings_);
    if (!synth_ || fluid_synth_sfload(synth_, QFile::encodeName(soundFont_).constData(), 1) == FLUID_FAILED) {
        unload();
        return false;
    }
    rate_ = rate;
    return true;
}

Pcm MidiRenderer::render(const QByteArray& smf, int rate) {
    Pcm pcm;
    rate = std::min(rate, kMaxMidiRate);
    const std::optional<QByteArray> clean = cleanMidiFile(smf);
    if (!clean || !load(rate)) return pcm;
    fluid_synth_system_reset(synth_);
    fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_LINEAR);
    fluid_player_t* player = new_fluid_player(synth_);
    if (!player) return pcm;
    if (fluid_player_add_mem(player, clean->constData(), static_cast<size_t>(clean->size())) != FLUID_OK ||
        fluid_player_play(player) != FLUID_OK) {
        delete_fluid_player(player);
        return pcm;
    }
    const std::size_t maxFrames = static_cast<std::size_t>(rate) * kMaxMidiSeconds;
    const std::size_t maxTail = static_cast<std::size_t>(rate) * kMaxTailSeconds;
    std::size_t frames = 0, tail = 0, lastLoud = 0, endFrames = 0;
    bool anyEvent = false;
    while (frames < maxFrames) {
        // The player itself goes on for seconds after the last voice; the tune ends at its last tick
        // here and rings out below. A file that failed to load has no ticks at all.
        const bool playing = fluid_player_get_status(player) == FLUID_PLAYER_PLAYING &&
                             (frames == 0 || fluid_player_get_current_tick(player) < fluid_player_get_total_ticks(player));
        if (!playing) {
            if (tail == 0) endFrames = frames;
            if (tail >= maxTail || (fluid_synth_get_active_voice_count(synth_) == 0 && frames - lastLoud > static_cast<std::size_t>(rate / 10)))
                break;
            tail += kBlock;
        }
        pcm.samples.resize((frames + kBlock) * 2);
        float* block = pcm.samples.data() + frames * 2;
        if (fluid_synth_write_float(synth_, kBlock, block, 0, 2, block, 1, 2) != FLUID_OK) break;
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
    fluid_synth_system_reset(synth_);
    if (tail == 0) endFrames = frames;  // cut off at the longest length
    // A file that failed to load ends at once; a valid silent one lasts its length.
    if (!anyEvent && endFrames <= 2 * kBlock) return Pcm{};
    // The tune lasts to its last event, and on while its notes ring out.
    frames = std::max(endFrames, std::min(frames, lastLoud + static_cast<std::size_t>(rate / 20)));
    pcm.samples.resize(frames * 2);
    for (float& s : pcm.samples) s = std::clamp(s, -1.0f, 1.0f);
    pcm.rate = rate;
    pcm.channels = 2;
    return pcm;
}

Pcm MidiRenderer::renderFile(const QString& path, int rate) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxMidiBytes) return Pcm{};
    return render(f.readAll(), rate);
}

}  // namespace fb::sound

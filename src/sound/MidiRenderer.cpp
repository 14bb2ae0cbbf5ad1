/*
 * Turns MIDI bytes into stereo float samples with a synthesiser module that is loaded at run time.
 * render() cleans the file first, then load() finds the module and opens a synthesiser for the
 * wanted rate, and the module fills the sample buffer through growSamples. The module and the open
 * synthesiser are kept between calls. Failures come back as an empty Pcm.
 */
#include "sound/MidiRenderer.h"

#include "base/InstallLayout.h"
#include "base/Paths.h"
#include "modules/MidiModule.h"
#include "sound/MidiFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <vector>

namespace fb::sound {
namespace {

constexpr qint64 kMaxMidiBytes = 16 * 1024 * 1024;
// After the last event, notes ring out until quiet, for at most this long.
constexpr int kMaxTailSeconds = 4;

// Called by the module for room; context is the sample vector. Doubling keeps the copying low: at
// size 1000, a request for 1200 gives 2000. A resize can move the data, so the returned pointer
// replaces earlier ones.
float* growSamples(void* context, size_t samples) {
    auto* v = static_cast<std::vector<float>*>(context);
    if (v->size() < samples) v->resize(std::max(samples, v->size() * 2));
    return v->data();
}

}  // namespace

QStringList midiModuleCandidates() {
    const base::InstallLayout layout = base::currentLayout();
    QStringList paths{QDir(layout.libDir).filePath(QLatin1String(kMidiModuleName))};
#ifdef FB_MODULE_BUILD_DIR
    // A copy run from the build tree but not from its top folder (a test, a benchmark).
    if (!layout.installed) paths << QDir(QStringLiteral(FB_MODULE_BUILD_DIR)).filePath(QLatin1String(kMidiModuleName));
#endif
    paths.removeDuplicates();
    return paths;
}

MidiRenderer::MidiRenderer(QString soundFontPath, QStringList modulePaths)
    : soundFont_(std::move(soundFontPath)), modulePaths_(std::move(modulePaths)) {}

MidiRenderer::~MidiRenderer() { unload(); }

bool MidiRenderer::loadModule() {
    // The search runs once per object and its failure is remembered too.
    if (triedModule_) return api_ != nullptr;
    triedModule_ = true;
    QString why;
    for (const QString& path : modulePaths_) {
        if (!QFileInfo(path).isFile()) continue;
        // Never unloaded: the library stays with the process, as the synthesiser may be reused.
        QLibrary lib(path);
        if (!lib.load()) {
            why = lib.errorString();
            continue;
        }
        auto entry = reinterpret_cast<fb_midi_entry_fn>(lib.resolve(FB_MIDI_MODULE_ENTRY));
        const fb_midi_api* api = entry ? entry() : nullptr;
        // The version is compared before the function pointers are read, as their places in the
        // struct depend on it.
        if (!api || api->abi != FB_MIDI_MODULE_ABI || !api->open || !api->close || !api->render) {
            why = QStringLiteral("版が合いません");
            continue;
        }
        api_ = api;
        return true;
    }
    const QString where = modulePaths_.isEmpty() ? QString::fromLatin1(kMidiModuleName) : modulePaths_.first();
    problem_ =
        why.isEmpty()
            ? QStringLiteral("MIDI を鳴らすモジュール %1 が見つからないため、MIDI ファイルは鳴りません。").arg(where)
            : QStringLiteral("MIDI を鳴らすモジュール %1 を読み込めないため、MIDI ファイルは鳴りません(%2)。")
                  .arg(where, why);
    return false;
}

// Closes the synthesiser but keeps api_, so load() can open another without a new search.
void MidiRenderer::unload() {
    if (synth_ && api_) api_->close(synth_);
    synth_ = nullptr;
    rate_ = 0;
}

bool MidiRenderer::load(int rate) {
    if (synth_ && rate_ == rate) return true;
    unload();
    // Tested before the module, so a missing sound font neither loads a library nor sets problem_.
    if (rate <= 0 || !QFileInfo(soundFont_).isFile()) return false;
    if (!loadModule()) return false;
    synth_ = api_->open(QFile::encodeName(soundFont_).constData(), rate);
    if (!synth_) return false;
    rate_ = rate;
    return true;
}

Pcm MidiRenderer::render(const QByteArray& smf, int rate) {
    Pcm pcm;
    // The result may have a lower rate than was asked for; pcm.rate tells which.
    rate = std::min(rate, kMaxMidiRate);
    const std::optional<QByteArray> clean = cleanMidiFile(smf);
    if (!clean || !load(rate)) return pcm;
    const std::size_t maxFrames = static_cast<std::size_t>(rate) * kMaxMidiSeconds;
    const std::size_t maxTail = static_cast<std::size_t>(rate) * kMaxTailSeconds;
    const std::size_t frames =
        api_->render(synth_, reinterpret_cast<const unsigned char*>(clean->constData()),
                     static_cast<std::size_t>(clean->size()), maxFrames, maxTail, growSamples, &pcm.samples);
    // Two samples per frame: 100 frames need 200. A count beyond the buffer is treated as a
    // failure, and the resize below trims what growSamples reserved in excess.
    if (frames == 0 || frames * 2 > pcm.samples.size()) return Pcm{};
    pcm.samples.resize(frames * 2);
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

/*
 * Starts espeak-ng in synchronous mode and hands the samples it makes to the listener given with
 * each synthesis. library() builds the single Library on first use; a user checks ok, takes the
 * mutex, selects its voice with useVoice and then calls synthesize. dataPresent only looks for the
 * data folder and needs none of this.
 */
#include "EspeakLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

namespace fb::announce::espeak {
namespace {

// Returning 1 tells espeak-ng to stop. A call without samples, such as the one that ends a
// synthesis, goes on without reaching the listener.
int synthCallback(short* wav, int count, espeak_EVENT* events) {
    auto* listener = events ? static_cast<EspeakListener*>(events->user_data) : nullptr;
    if (!listener) return 0;
    if (wav && count > 0 && !listener->take(wav, count)) return 1;
    return 0;
}

}  // namespace

// Each early return leaves ok false and the reason in error.
Library::Library() {
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS st = espeak_ng_Initialize(&context);
    if (st != ENS_OK) {
        char msg[512] = {};
        espeak_ng_GetStatusCodeMessage(st, msg, sizeof msg);
        espeak_ng_ClearErrorContext(&context);
        error = QStringLiteral("espeak-ng: ") + QString::fromUtf8(msg);
        return;
    }
    // Synchronous output means the callbacks run inside the synthesis call, so a listener on the
    // caller's stack lives long enough.
    st = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 100, nullptr);
    if (st != ENS_OK) {
        error = QStringLiteral("espeak-ng: no synchronous output");
        return;
    }
    espeak_SetSynthCallback(synthCallback);
    sampleRate = espeak_ng_GetSampleRate();
    ok = sampleRate > 0;
    if (!ok) error = QStringLiteral("espeak-ng: no sample rate");
}

bool Library::useVoice(const QString& name) {
    if (voice == name) return true;
    if (espeak_ng_SetVoiceByName(name.toUtf8().constData()) != ENS_OK) return false;
    // Recorded only after success, so a refused name is tried again next time.
    voice = name;
    return true;
}

bool Library::synthesize(const QByteArray& utf8, int rate, int pitch, int volume, EspeakListener& listener) {
    espeak_SetParameter(espeakRATE, rate, 0);
    espeak_SetParameter(espeakPITCH, pitch, 0);
    espeak_SetParameter(espeakVOLUME, volume, 0);
    // The size counts the terminating zero that QByteArray keeps after its data.
    const espeak_ng_STATUS st = espeak_ng_Synthesize(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0,
                                                     POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &listener);
    return st == ENS_OK || st == ENS_SPEECH_STOPPED;
}

Library& library() {
    static Library lib;
    return lib;
}

bool dataPresent() {
    // Finding the data folder is all the library does before it is started.
    static const QString data = [] {
        espeak_ng_InitializePath(nullptr);
        const char* path = nullptr;
        espeak_Info(&path);
        return path ? QString::fromLocal8Bit(path) : QString();
    }();
    return !data.isEmpty() && QFileInfo::exists(QDir(data).filePath(QStringLiteral("phontab")));
}

}  // namespace fb::announce::espeak

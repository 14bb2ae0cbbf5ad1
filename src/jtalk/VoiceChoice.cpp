/*
 * Decides whether Open JTalk or espeak-ng reads Japanese, and with which voice. chooseEngine looks
 * for the program and the voices; createSynthesizer builds on its result and describeEngine puts
 * it into words. A choice without a voice means espeak-ng, and its note then says why.
 */
#include "jtalk/VoiceChoice.h"

namespace fb::jtalk {

EngineChoice chooseEngine(const QString& chosenPath, const Lookup& lookup) {
    EngineChoice c;
    QString why;
    // why is filled only by the search, so an incomplete installation handed in gets the general
    // wording below.
    c.installation = lookup.installation ? *lookup.installation : findInstallation(&why);
    // Done even when the program is missing, so the catalog is filled in every result.
    c.catalog = scanVoices(lookup.folders ? *lookup.folders : defaultVoiceFolders());
    if (c.installation.program.isEmpty() || c.installation.dictionary.isEmpty()) {
        c.installation = {};
        c.note = QStringLiteral("%1。日本語は espeak-ng が読みます。")
                     .arg(why.isEmpty() ? QStringLiteral("Open JTalk が見つかりません") : why);
        return c;
    }
    if (c.catalog.voices.empty()) {
        c.note = QStringLiteral(
                     "Open JTalk の声(.htsvoice)がありません(パッケージ hts-voice-nitech-jp-atr503-m001 か、"
                     "%1 に置いた声)。日本語は espeak-ng が読みます。")
                     .arg(userVoiceFolder());
        return c;
    }
    if (const Voice* v = chosenPath.isEmpty() ? nullptr : c.catalog.find(chosenPath)) {
        c.voice = *v;
        return c;
    }
    // A chosen voice that cannot be used gives way to the first one, with a note; with nothing
    // chosen the note stays empty.
    c.voice = c.catalog.voices.front();
    if (!chosenPath.isEmpty()) {
        QString reason;
        for (const RejectedVoice& r : c.catalog.rejected)
            if (r.path == chosenPath) reason = r.reason;
        c.note =
            QStringLiteral("選んだ声 %1 が%2ので、%3 で読みます。")
                .arg(chosenPath,
                     reason.isEmpty() ? QStringLiteral("見つからない") : QStringLiteral("使えない(%1)").arg(reason),
                     c.voice->name);
    }
    return c;
}

QString describeEngine(const EngineChoice& choice) {
    if (choice.voice) return QStringLiteral("Open JTalk %1 (%2)").arg(choice.voice->name, choice.voice->path);
    return QStringLiteral("espeak-ng (ja): %1").arg(choice.note);
}

std::unique_ptr<OpenJTalkSynthesizer> createSynthesizer(const base::UserSettings& settings, QString* why,
                                                        const Lookup& lookup) {
    const EngineChoice c = chooseEngine(settings.get(keys::kVoice), lookup);
    // Set on success too: a note beside a synthesizer means another voice than the chosen one
    // reads.
    if (why) *why = c.note;
    if (!c.voice) return nullptr;
    return std::make_unique<OpenJTalkSynthesizer>(c.installation, *c.voice, lookup.timeoutMs);
}

QString sampleSentence() {
    return QStringLiteral("ご乗車ありがとうございます。次は、市役所前です。お降りの方はお知らせください。");
}

}  // namespace fb::jtalk

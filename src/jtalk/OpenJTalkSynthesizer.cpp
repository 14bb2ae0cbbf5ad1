/*
 * Ties one voice to an OpenJTalk engine and passes text, tuning and cancel straight through to it.
 */
#include "jtalk/OpenJTalkSynthesizer.h"

namespace fb::jtalk {

// The path is read from voice_, because the parameter has been moved from by then. This needs
// voice_ to be declared before engine_ in the class.
OpenJTalkSynthesizer::OpenJTalkSynthesizer(Installation installation, Voice voice, int timeoutMs)
    : voice_(std::move(voice)), engine_(std::move(installation), voice_.path, timeoutMs) {}

QString OpenJTalkSynthesizer::identity() const { return QStringLiteral("open_jtalk:") + voice_.name; }

QString OpenJTalkSynthesizer::language() const { return QStringLiteral("ja"); }

speech::Synthesis OpenJTalkSynthesizer::synthesize(const QString& text, const speech::VoiceTuning& tuning,
                                                   const std::atomic<bool>& cancel) const {
    return engine_.synthesize(text, tuning, cancel);
}

Reading OpenJTalkSynthesizer::reading(const QString& text, const std::atomic<bool>& cancel) const {
    return engine_.reading(text, cancel);
}

}  // namespace fb::jtalk

/*
 * Keeps the voice's rate, pitch and volume in QSettings, clamped on both reading and writing;
 * get() answers from memory when it can, and values set() failed to write stay in force until a
 * later set() succeeds or replaces them.
 */
#include "announce/VoiceSettings.h"

#include <QSettings>

#include <algorithm>

namespace fb::announce {

VoiceSettings clamped(const VoiceSettings& v) {
    VoiceSettings c;
    c.rate = std::clamp(v.rate, 80, 450);
    c.pitch = std::clamp(v.pitch, 0, 100);
    c.volume = std::clamp(v.volume, 0, 200);
    return c;
}

std::unique_ptr<QSettings> VoiceStore::open() const {
    if (!place_.file.isEmpty()) return std::make_unique<QSettings>(place_.file, QSettings::IniFormat);
    return std::make_unique<QSettings>(place_.organization, place_.application);
}

VoiceSettings VoiceStore::get() const {
    if (unstored_) return *unstored_;
    if (known_) return *known_;
    const auto s = open();
    const VoiceSettings d;
    VoiceSettings v;
    v.rate = s->value(QStringLiteral("rate"), d.rate).toInt();
    v.pitch = s->value(QStringLiteral("pitch"), d.pitch).toInt();
    v.volume = s->value(QStringLiteral("volume"), d.volume).toInt();
    // A stored rate of 500 becomes 450; text that is no number reads as 0, so the rate becomes 80,
    // not the default.
    known_ = clamped(v);
    return *known_;
}

void VoiceStore::set(const VoiceSettings& voice) {
    const VoiceSettings v = clamped(voice);
    // Makes the next get() read the store again after a successful write.
    known_.reset();
    const auto s = open();
    s->setValue(QStringLiteral("rate"), v.rate);
    s->setValue(QStringLiteral("pitch"), v.pitch);
    s->setValue(QStringLiteral("volume"), v.volume);
    // setValue() may only buffer; sync() writes now, so status() can report a failure.
    s->sync();
    if (s->status() == QSettings::NoError)
        unstored_.reset();
    else
        unstored_ = v;
}

}  // namespace fb::announce

#pragma once
// The sentences of the announcement files the importer writes, in one table: the pattern steps
// write them, and the readings code finds them again in a written file to change the reading of a
// stop. A sentence has one place for what is said of a stop (%1).

#include <QString>

#include <array>

namespace fb::gtfs {

enum class Sentence {
    Next,      // for every stop after the first
    Terminal,  // for the pattern's real last stop
    Greeting,  // the first line of a file, naming the pattern's last stop
};

inline const std::array<QString, 3> kSentences{
    QStringLiteral("次は、%1です。"),
    QStringLiteral("次は、終点、%1です。"),
    QStringLiteral("ご乗車ありがとうございます。このバスは、%1ゆきです。"),
};

inline QString sentence(Sentence s, const QString& said) { return kSentences[static_cast<size_t>(s)].arg(said); }

}  // namespace fb::gtfs

#pragma once
// The sentences of the announcement files the importer writes, in one table: the pattern steps
// write them, and the readings code finds them again in a written file to change the reading of a
// stop. A sentence has one place for what is said of a stop (%1). The same sentences in the other
// languages of the announcements stand beside them, for the extra-language tape files.

#include "gtfs/Translations.h"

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

// Next, Terminal, Greeting in each other language, by Language.
inline const std::array<std::array<QString, 3>, kLanguages> kLanguageSentences{{
    {},  // the kana reading is said by the Japanese sentences above
    {QStringLiteral("The next stop is %1."), QStringLiteral("The next stop is %1, the last stop."),
     QStringLiteral("This bus is bound for %1.")},
    {QStringLiteral("下一站是%1。"), QStringLiteral("下一站是终点站%1。"), QStringLiteral("本车开往%1。")},
    {QStringLiteral("下一站是%1。"), QStringLiteral("下一站是終點站%1。"), QStringLiteral("本車開往%1。")},
    {QStringLiteral("다음 정류장은 %1입니다."), QStringLiteral("다음 정류장은 종점 %1입니다."),
     QStringLiteral("이 버스는 %1행입니다.")},
}};

// A name ending in an abbreviation's dot (Obihiro Sta.) ends the sentence with that dot alone.
inline QString sentence(Language l, Sentence s, const QString& name) {
    QString t = kLanguageSentences[static_cast<size_t>(l)][static_cast<size_t>(s)].arg(name);
    if (t.endsWith(QLatin1String(".."))) t.chop(1);
    return t;
}

}  // namespace fb::gtfs

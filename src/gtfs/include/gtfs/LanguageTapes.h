#pragma once
// The announcement lines in the other languages, beside a file's Ntp.csv: one file a language that
// has lines, Ntp.en.csv, Ntp.ko.csv, Ntp.zh-Hans.csv, Ntp.zh-Hant.csv (UTF-8 with BOM, CR LF):
//
//   line,text
//   1,This bus is bound for Kogyo Daigaku.
//   2,"The next stop is Higashimuroran Sta. East Exit, the last stop."
//
// line is the number (from 1) of the line of Ntp.csv the text follows; a line whose stop has no
// name in that language is left out. The sentences are those of gtfs/Sentences.h. Ntp.csv itself
// is not changed by any of this, so whatever reads it reads it as before.

#include "gtfs/PatternSteps.h"
#include "gtfs/Translations.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace fb::gtfs {

// "12tp.en.csv" for route number 12 in English.
QString languageTapeFileName(int routeNumber, Language l);

// The texts of one part of a pattern in language l, line by line of the part's Ntp.csv (the
// greeting, then a line for every row after the first): names holds the name in l of each stop of
// the pattern (empty for none), bound the greeting's destination in l (the headsign, else empty
// for the last stop's name). An entry is empty where the line has no text in l.
QStringList languageTexts(Language l, const std::vector<QString>& names, const QString& bound, const PatternPart& part);

// The file of those texts; empty when no line has a text.
QByteArray languageTapeFile(const QStringList& texts);

}  // namespace fb::gtfs

#pragma once
// The lines of a tape in another language: one file per language beside the route's announcement
// file, "<route>tp.<language>.csv" (12tp.en.csv), which the announcement file's own readers never
// open. UTF-8 (a BOM is taken), CR LF or LF, RFC 4180 quoting; a header "line,text", then one
// record per line said after a row of the tape: the row's 1-based number and the sentence. A row
// without a line in that language is left out of the file.
//
// A file is taken whole or not at all: one record that does not fit (a row the tape does not
// have, a row twice, a field too many or too few, a sentence too long, bytes that are not UTF-8,
// a file too large) leaves the language out, with a short Japanese text saying why.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

namespace fb::route::tapelanguages {

// Larger files are not read: a tape of several hundred rows in one language is a few tens of KB.
inline constexpr qsizetype kMaxFileBytes = 1024 * 1024;
// A sentence longer than this is not an announcement.
inline constexpr qsizetype kMaxTextChars = 1000;

// The languages a tape may have lines in beside Japanese, in the order they are said.
const QStringList& languages();
// The language's name as the console and the messages say it (英語, 韓国語, …); the tag itself for
// one not in languages().
QString languageName(const QString& language);

struct Parsed {
    std::map<std::int32_t, QString> lines;  // by row of the tape, 1-based
    QString error;                          // not empty: the file is not taken, and why
    bool ok() const { return error.isEmpty(); }
};

// The records of a file's bytes for a tape of tapeRows rows.
Parsed parse(const QByteArray& bytes, std::int32_t tapeRows);

// The file of a route's tape in language: the folder, the route number, "tp.", the language, ".csv";
// as with the announcement file, a name that differs only in letter case is found too.
QString pathFor(const QString& folder, const QString& routeNumber, const QString& language);

struct ReadResult {
    bool present = false;  // false: there is no such file, and nothing is said in that language
    Parsed parsed;
};
ReadResult read(const QString& path, std::int32_t tapeRows);

}  // namespace fb::route::tapelanguages

#pragma once
// The spreadsheet form of a fare data file: header row,name,ticket,c1..c150, one line per row.

#include "route/Hy3Format.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fb::hy3tool {

// The CSV text of a file's bytes. error is set when the simulator could not load the file at all
// (no rows to show), and when the file stops before the rows its count declares: the simulator
// would show the missing rows as empty names and zeros, and a CSV of those, built back, would
// write the zeros over the real data. partialRows asks for the rows that are there instead, with
// a warning.
struct DumpResult {
    QString csv;
    QString error;
    QString warning;
    int declaredRows = 0;  // the file's row count
    int wholeRows = 0;     // records wholly present in the file
};
DumpResult dump(const QByteArray& fileBytes, bool partialRows = false);

// Records from CSV text; error names the line and column of the first fault, and then records is
// empty. warnings name what the file can hold but the board will not show as meant.
// A last line without its line end that is short of the header's columns (or ends in an empty
// cell) is taken for a file cut off while it was written, and refused: every writer, dump and
// spreadsheets alike, ends its last line, and a row cut mid-way would otherwise be taken with
// zeros for its lost cells and the rows after it silently dropped.
// Names come back from the spreadsheet-safe form dump gives them (csv::restoreFormulaText).
struct BuildResult {
    std::vector<route::hy3::Record> records;
    QString error;
    QStringList warnings;
};
BuildResult build(const QString& csvText);
// The same from the bytes of a CSV file, which must be UTF-8 (a leading BOM is skipped); bytes of
// another encoding (a spreadsheet's Shift-JIS save) are refused with the line they are on.
BuildResult buildBytes(const QByteArray& csvBytes);

// The first double-byte character of a CP932 name that starts in the second half of a board cell
// (the board draws two bytes to a cell, so an odd run of half-width characters splits the
// character after it), or an empty string.
QString splitOnBoard(const QByteArray& nameBytes);

// Empty when the board can find a file of this name for some route (88.hy3), else why not.
QString routeFileNameProblem(const QString& fileName);

// Writes bytes to path through a temporary file; an existing file is replaced only once the new
// one is complete. Returns an empty string or the reason it failed.
QString writeAtomically(const QString& path, const QByteArray& bytes);

}  // namespace fb::hy3tool

#pragma once
// RFC 4180 CSV, UTF-8, for the hy3 tool: the spreadsheet form of fare data and GTFS feeds.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace fb::base::csv {

struct Line {
    int number = 0;  // 1-based line number where the record starts
    QStringList fields;
    bool ended = true;  // false for a last record that stops at the end of the text without a line end
};

struct Table {
    std::vector<Line> lines;
    QString error;  // empty when the text parsed; else what went wrong
    int errorLine = 0;
};

// Parses text (a leading UTF-8 BOM is dropped). Records end at CR LF, LF or CR outside quotes;
// a blank line is skipped. An unterminated quote or text after a closing quote is an error.
Table parse(const QString& text);
// The same, handing each record to onRecord as it is read instead of keeping it; stops early when
// onRecord returns false. The returned table holds no lines, only a syntax error if there was one.
Table parse(const QString& text, const std::function<bool(Line&)>& onRecord);

// One field as RFC 4180 wants it: quoted when it holds a comma, a quote, CR or LF.
QString quote(const QString& field);
QString joinLine(const QStringList& fields);

// A cell of a file meant to be opened in a spreadsheet: text that a spreadsheet would take for a
// formula (it begins with =, +, -, @, a tab or a CR) gets a leading apostrophe, as spreadsheet-safe
// exporters do, so that it is shown as text and never run. Plain numbers ("-1", "+5", "2.5") stay
// numbers. Text that already begins with apostrophes before such a character gets one more, so that
// restoreFormulaText undoes exactly what this did.
QString defuseFormula(const QString& cell);
QString restoreFormulaText(const QString& cell);
// joinLine of the defused fields.
QString joinSpreadsheetLine(const QStringList& fields);

}  // namespace fb::base::csv

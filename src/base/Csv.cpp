/*
 * Reads CSV text into records and writes fields back as CSV lines, with an extra layer for cells a
 * spreadsheet might take as formulas. Reading is a single forward pass that hands over each record
 * as it completes, and the collecting form is built on it. Quoting protects the CSV structure,
 * while the leading apostrophe protects the cell's meaning; on writing, the apostrophe goes on
 * first, so a reader must parse before restoring.
 */
#include "base/Csv.h"

namespace fb::base::csv {

// Records completed before an error stay in lines, so the caller has to look at error as well.
Table parse(const QString& input) {
    std::vector<Line> lines;
    Table t = parse(input, [&](Line& l) {
        lines.push_back(std::move(l));
        return true;
    });
    t.lines = std::move(lines);
    return t;
}

// The callback may move the record away, as it is not used afterwards. Returning false ends the
// pass early without setting an error, and the returned table's lines stay empty in this form.
Table parse(const QString& input, const std::function<bool(Line&)>& onRecord) {
    Table t;
    const QString& text = input;
    const qsizetype n = text.size();
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    int line = 1;
    while (i < n) {
        Line rec;
        // A quoted field can span lines, so the record keeps the number of the line it starts on.
        rec.number = line;
        QString field;
        bool atLineEnd = false;
        while (!atLineEnd) {
            field.clear();
            // A quote opens a quoted field only as its first character; in ab"c it is ordinary
            // text.
            if (i < n && text.at(i) == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                            field.append(c);
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // A CR followed by LF is not counted here, because the LF counts on the next
                    // turn; each line break is thus counted once and stays in the field.
                    if (c == QLatin1Char('\n') ||
                        (c == QLatin1Char('\r') && !(i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))))
                        ++line;
                    field.append(c);
                    ++i;
                }
                // An unclosed quote swallows the rest of the text, so the error names the record's
                // first line rather than the last line reached.
                if (!closed) {
                    t.error = QStringLiteral("引用符が閉じていません");
                    t.errorLine = rec.number;
                    return t;
                }
                if (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r') &&
                    text.at(i) != QLatin1Char('\n')) {
                    t.error = QStringLiteral("引用符の後に余分な文字があります");
                    t.errorLine = line;
                    return t;
                }
            } else {
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) break;
                    field.append(c);
                    ++i;
                }
            }
            rec.fields.append(field);
            // Text ending right after a comma still comes through here with an empty field: "a,"
            // gives two fields. Text ending in a line break starts no further record.
            if (i >= n) {
                atLineEnd = true;
                rec.ended = false;
            } else if (text.at(i) == QLatin1Char(',')) {
                ++i;
            } else {
                if (text.at(i) == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
                ++i;
                ++line;
                atLineEnd = true;
            }
        }
        // A line holding only "" counts as blank too, while a lone comma makes two empty fields
        // and is handed over.
        const bool blank = rec.fields.size() == 1 && rec.fields.first().isEmpty();
        if (!blank && !onRecord(rec)) return t;
    }
    return t;
}

// A field a"b is written as "a""b", which parse turns back into a"b.
QString quote(const QString& field) {
    const bool needs = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
    if (!needs) return field;
    QString q = field;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// No line ending is added. A list with one empty field gives an empty line, which parse skips.
QString joinLine(const QStringList& fields) {
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i) out.append(QLatin1Char(','));
        out.append(quote(fields.at(i)));
    }
    return out;
}

namespace {

// Accepts an optional sign, ASCII digits and an optional fraction with digits on both sides of the
// point: -5 and +1.5 pass, while .5, 1. and 1e3 do not.
bool isPlainNumber(QStringView s) {
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) ++i;
        return i > from;
    };
    if (!digits()) return false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        if (!digits()) return false;
    }
    return i == s.size();
}

// A spreadsheet would run the cell as a formula. Leading apostrophes are looked through, so that
// a text which merely looks like a defused one is defused once more and comes back whole.
bool wouldRun(QStringView cell) {
    qsizetype i = 0;
    while (i < cell.size() && cell[i] == QLatin1Char('\'')) ++i;
    if (i >= cell.size()) return false;
    const QChar c = cell[i];
    const bool trigger = c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                         c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
    // The number test keeps -5 as it is, while -5+2 counts as a formula.
    return trigger && !isPlainNumber(cell.sliced(i));
}

}  // namespace

QString defuseFormula(const QString& cell) { return wouldRun(cell) ? QLatin1Char('\'') + cell : cell; }

// Takes off one apostrophe, and only where defuseFormula would have put it: '=A1 becomes =A1,
// ''=A1 becomes '=A1, and 'tis stays whole.
QString restoreFormulaText(const QString& cell) {
    if (cell.startsWith(QLatin1Char('\'')) && wouldRun(QStringView(cell).sliced(1))) return cell.mid(1);
    return cell;
}

QString joinSpreadsheetLine(const QStringList& fields) {
    QStringList safe;
    safe.reserve(fields.size());
    for (const QString& f : fields) safe.append(defuseFormula(f));
    return joinLine(safe);
}

}  // namespace fb::base::csv

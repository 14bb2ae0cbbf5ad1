#include "base/Csv.h"

namespace fb::csv {

Table parse(const QString& input) {
    std::vector<Line> lines;
    Table t = parse(input, [&](Line& l) {
        lines.push_back(std::move(l));
        return true;
    });
    t.lines = std::move(lines);
    return t;
}

Table parse(const QString& input, const std::function<bool(Line&)>& onRecord) {
    Table t;
    const QString& text = input;
    const qsizetype n = text.size();
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    int line = 1;
    while (i < n) {
        Line rec;
        rec.number = line;
        QString field;
        bool atLineEnd = false;
        while (!atLineEnd) {
            field.clear();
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
                    if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))))
                        ++line;
                    field.append(c);
                    ++i;
                }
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
            if (i >= n) {
                atLineEnd = true;
            } else if (text.at(i) == QLatin1Char(',')) {
                ++i;
            } else {
                if (text.at(i) == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
                ++i;
                ++line;
                atLineEnd = true;
            }
        }
        const bool blank = rec.fields.size() == 1 && rec.fields.first().isEmpty();
        if (!blank && !onRecord(rec)) return t;
    }
    return t;
}

QString quote(const QString& field) {
    const bool needs = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
    if (!needs) return field;
    QString q = field;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString joinLine(const QStringList& fields) {
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i) out.append(QLatin1Char(','));
        out.append(quote(fields.at(i)));
    }
    return out;
}

}  // namespace fb::csv

#pragma once
// A look at an announcement file before it goes on the board: its encoding, and what each press
// of the tape's 「送り」 speaks and shows, beside the stops of the route's fare data.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace fb::hy3tool {

struct TapeCheck {
    QString error;         // the file cannot be used as it is (then nothing else is set)
    QStringList warnings;  // it loads, but the board will not run as its writer likely meant
    QString report;        // one line per press: press, stop shown, flags, text (and its reading)
};

// What the voice reads a row's text as (katakana), or a message in place of it.
using TapeReading = std::function<QString(const QString& text)>;

// tapeBytes: the <route>tp.csv; fareBytes: the route's .hy3, when there is one to compare with;
// reading, when given, puts the reading of each row's text on a line of its own under the row.
TapeCheck checkTape(const QByteArray& tapeBytes, const std::optional<QByteArray>& fareBytes,
                    const TapeReading& reading = {});

}  // namespace fb::hy3tool

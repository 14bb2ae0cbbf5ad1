/*
 * Walks through an announcement tape as the board would, tracking the stop it shows after each
 * press and gathering warnings and a report. checkTape first rejects UTF-8 text and an empty tape,
 * then loads the stops if fare data is given. Without fare data it reports only whether each row
 * moves on.
 */
#include "TapeCheck.h"

#include "base/Cp932.h"
#include "route/AnnouncementFile.h"
#include "route/Hy3Format.h"

#include <QStringDecoder>

namespace fb::hy3tool {

namespace {

// Japanese text saved as UTF-8 decodes cleanly as UTF-8; Shift-JIS text almost never does.
bool looksUtf8(const QByteArray& bytes) {
    // Plain ASCII has the same bytes in both encodings, so a file without a high byte is no reason
    // to refuse.
    bool wide = false;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            wide = true;
            break;
        }
    if (!wide) return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);  // decodes only when converted
    return !utf8.hasError();
}

}  // namespace

TapeCheck checkTape(const QByteArray& tapeBytes, const std::optional<QByteArray>& fareBytes,
                    const TapeReading& reading) {
    TapeCheck c;
    if (looksUtf8(tapeBytes)) {
        c.error = QStringLiteral(
            "UTF-8 で保存されています。盤はシフトJIS として読むので、文字化けした文を読み上げます。"
            "iconv -f UTF-8 -t CP932 で変えてください");
        return c;
    }
    const std::vector<route::TapeRow> rows = route::tapefile::parse(tapeBytes);
    if (rows.empty()) {
        c.error = QStringLiteral("行がありません");
        return c;
    }
    std::vector<QString> stops;
    if (fareBytes) {
        const route::hy3::Parsed p = route::hy3::parse(*fareBytes);
        // One stop leaves nowhere to step to, so at least two are required.
        if (p.count < 2 || p.count > route::hy3::kMaxRows) {
            c.error = QStringLiteral("運賃データが読めないか、停留所が 2 つ未満です");
            return c;
        }
        for (const route::hy3::Record& r : p.records) stops.push_back(r.name());
    }
    // After a route is set the board shows its first row and the tape stands before row 1.
    size_t at = 0;
    // Counts each row with step flag 1, including those that come after the last stop is reached.
    int steps = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const route::TapeRow& r = rows[i];
        const bool step = r.StepFlag == 1;
        if (step) {
            ++steps;
            // at stays a valid index into stops because it does not move past the last one. With 3
            // stops and three step rows it goes 0, 1, 2, and the third row only warns.
            if (!stops.empty() && at + 1 == stops.size())
                c.warnings << QStringLiteral("%1 行目: 盤はもう終点(%2)にいるので、この行では進みません")
                                  .arg(i + 1)
                                  .arg(stops.back());
            else
                ++at;
        }
        // An odd flag is a warning, not an error: the row still appears in the report.
        if (r.StepFlag != 0 && r.StepFlag != 1)
            c.warnings << QStringLiteral("%1 行目: ステップフラグ %2 は「進まない」と同じです(進むのは 1 だけです)")
                              .arg(i + 1)
                              .arg(r.StepFlag);
        if (r.SoundFlag < 0 || r.SoundFlag > 3)
            c.warnings << QStringLiteral("%1 行目: 音フラグ %2 では音は鳴りません(1〜3 で鳴ります)")
                              .arg(i + 1)
                              .arg(r.SoundFlag);
        // Taken after the step, so the line shows the stop the press leads to. at counts from 0,
        // the printed number from 1.
        const QString shown = stops.empty() ? (step ? QStringLiteral("進む") : QStringLiteral("そのまま"))
                                            : QStringLiteral("%1 %2").arg(at + 1).arg(stops[at]);
        c.report += QStringLiteral("送り %1\t盤: %2\tステップ %3\t音 %4\t%5\n")
                        .arg(i + 1)
                        .arg(shown)
                        .arg(r.StepFlag)
                        .arg(r.SoundFlag)
                        .arg(r.Text);
        if (reading) c.report += QStringLiteral("\t読み: %1\n").arg(reading(r.Text));
    }
    // With 5 stops and 2 step rows at ends at 2, so 5 - 1 - 2 = 2 steps are lacking and stops[2]
    // is named as the place where the board stays.
    if (!stops.empty() && at + 1 < stops.size())
        c.warnings << QStringLiteral("ステップ 1 の行が %1 行で、終点まで %2 行足りません(盤は %3 で止まります)")
                          .arg(steps)
                          .arg(stops.size() - 1 - at)
                          .arg(stops[at]);
    return c;
}

}  // namespace fb::hy3tool

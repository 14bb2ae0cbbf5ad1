// The board as an operator reads it: the sample route set on the keypad and stepped to its end,
// every fare cell read back from the pixels of the window by a seven-segment reader and compared
// with the route's spreadsheet.

#include "../controls/SegmentReader.h"
#include "support/OperationRig.h"
#include "support/WindowParts.h"

#include <QFile>

#include <gtest/gtest.h>

namespace fb::app {
namespace {

std::vector<QStringList> sampleRows() {
    QFile f(QStringLiteral(FB_SOURCE_DIR "/data/samples/35.csv"));
    std::vector<QStringList> rows;
    if (!f.open(QIODevice::ReadOnly)) return rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) rows.push_back(lines[i].split(QLatin1Char(',')));
    return rows;
}

QRgb rgbOf(quint32 bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

TEST(BoardReadback, EveryRowOfTheSampleRouteReadsBackFromTheCells) {
    const std::vector<QStringList> rows = sampleRows();
    ASSERT_EQ(rows.size(), 28u);
    fbtest::OperationRig rig;
    rig.settings.FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
    const route::FareTable& fares = rig.fares;
    const base::RecordingSink& sink = rig.sink;
    for (int key : {10, 3, 5, 11, 1}) fbtest::key(rig.panel, key)->click();
    fbtest::button(rig.panel, "Command1_1")->click();
    ASSERT_TRUE(sink.messages.isEmpty()) << sink.messages.join('|').toStdString();

    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(fares.FarePos, static_cast<int>(r));
        for (int t = 1; t <= settings::kFareCells; ++t) {
            controls::SegmentDisplay* cell = fbtest::cell(rig.board, t);
            const QImage seen = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const auto reading = fbtest::readCell(seen, cell->Keta(), 13, rgbOf(cell->BackColor()),
                                                  rgbOf(cell->BaseForeColor()), rgbOf(cell->DegitForeColor()));
            ASSERT_TRUE(reading.error.empty()) << "row " << r + 1 << " cell " << t << ": " << reading.error;
            const int fare = rows[r].value(2 + t).toInt();
            // A fare of 0 (no ticket of that number yet) shows nothing.
            const std::string want = fare == 0 ? std::string() : std::to_string(fare);
            std::string got = reading.text;
            got.erase(0, got.find_first_not_of(' '));
            ASSERT_EQ(got, want) << "row " << r + 1 << " cell " << t;
        }
        fbtest::button(rig.panel, "Command2_1")->click();
    }
}

}  // namespace
}  // namespace fb::app

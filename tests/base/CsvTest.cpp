// The CSV reader's record ends, and the spreadsheet-safe form of cells.

#include "base/Csv.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using namespace fb;

TEST(CsvParse, TellsWhetherTheLastRecordHadItsLineEnd) {
    const struct {
        const char* text;
        bool ended;
    } cases[] = {{"a,b\nc,d\n", true}, {"a,b\r\nc,d\r\n", true}, {"a,b\rc,d\r", true},   {"a,b\nc,d", false},
                 {"a,b\nc,", false},   {"a\n\"c,d\"", false},    {"a\n\"c\nd\"\n", true}};
    for (const auto& c : cases) {
        const base::csv::Table t = base::csv::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(t.error.isEmpty()) << c.text;
        ASSERT_EQ(t.lines.size(), 2u) << c.text;
        EXPECT_TRUE(t.lines[0].ended) << c.text;
        EXPECT_EQ(t.lines[1].ended, c.ended) << c.text;
    }
}

TEST(SpreadsheetCells, WhatAFormulaCouldStartWithIsShownAsText) {
    const struct {
        const char* cell;
        const char* written;
    } cases[] = {
        {"=HYPERLINK(\"http://example.com\",\"x\")", "'=HYPERLINK(\"http://example.com\",\"x\")"},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"\tX", "'\tX"},
        {"\rX", "'\rX"},
        {"'=x", "''=x"},  // looks defused already: one more, so that reading it back gives it whole
        {"''@x", "'''@x"},
        // Plain numbers stay numbers; so does ordinary text.
        {"-1", "-1"},
        {"+5", "+5"},
        {"-2.5", "-2.5"},
        {"170", "170"},
        {"駅前", "駅前"},
        {"'abc", "'abc"},
        {"a=b", "a=b"},
        {"", ""},
        {"'", "'"},
        {"-", "'-"},
        {"-.5", "'-.5"},
    };
    for (const auto& c : cases) {
        const QString cell = QString::fromUtf8(c.cell);
        EXPECT_EQ(base::csv::defuseFormula(cell), QString::fromUtf8(c.written)) << c.cell;
        EXPECT_EQ(base::csv::restoreFormulaText(base::csv::defuseFormula(cell)), cell) << c.cell;
    }
    EXPECT_EQ(base::csv::joinSpreadsheetLine({QStringLiteral("1"), QStringLiteral("=A1,B1"), QStringLiteral("-1")}),
              QStringLiteral("1,\"'=A1,B1\",-1"));
}

// Every text over the characters that matter, up to five long: reading back what was written gives
// the text, and nothing written begins as a formula would.
TEST(SpreadsheetCells, EveryShortTextComesBackWhole) {
    const QString alphabet = QStringLiteral("'=-1a.\t");
    std::vector<QString> texts{QString()};
    for (int len = 1; len <= 5; ++len) {
        std::vector<QString> longer;
        for (const QString& t : texts)
            if (t.size() == len - 1)
                for (QChar c : alphabet) longer.push_back(t + c);
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    for (const QString& t : texts) {
        const QString w = base::csv::defuseFormula(t);
        ASSERT_EQ(base::csv::restoreFormulaText(w), t) << t.toStdString();
        if (!w.isEmpty() && (w[0] == QLatin1Char('=') || w[0] == QLatin1Char('-') || w[0] == QLatin1Char('\t'))) {
            bool ok = false;
            w.toDouble(&ok);
            EXPECT_TRUE(ok && !w.contains(QLatin1Char('\t'))) << "runs as a formula: " << w.toStdString();
        }
    }
}

}  // namespace

#include "ui/QtTexts.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The folder picker of the options dialog must not greet a Japanese user in English.
TEST(QtTexts, QtDialogsSpeakJapanese) {
    ASSERT_TRUE(fb::ui::installQtJapanese(*QCoreApplication::instance()));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));

    QFileDialog d(nullptr, QString(), QString());
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::Directory);
    bool englishLabel = false;
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Look in:")) englishLabel = true;
    EXPECT_FALSE(englishLabel);

    // The calendar of a date field names months as a Japanese user reads them.
    QCalendarWidget calendar;
    calendar.setCurrentPage(2026, 12);
    bool japaneseMonth = false;
    for (QToolButton* b : calendar.findChildren<QToolButton*>())
        if (b->text() == QStringLiteral("12月")) japaneseMonth = true;
    EXPECT_TRUE(japaneseMonth);
}

}  // namespace

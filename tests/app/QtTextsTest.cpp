#include "app/QtTexts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The folder picker of the options dialog must not greet a Japanese user in English.
TEST(QtTexts, QtDialogsSpeakJapanese) {
    ASSERT_TRUE(fb::installQtJapanese(*QCoreApplication::instance()));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));

    QFileDialog d(nullptr, QString(), QString());
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::Directory);
    bool englishLabel = false;
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Look in:")) englishLabel = true;
    EXPECT_FALSE(englishLabel);
}

}  // namespace

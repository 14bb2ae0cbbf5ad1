// 「ことば」 on the page 「読み」: a word typed and added is listed and kept per user, changed and
// removed from the list, refused with its reason when it cannot be kept, and heard with 「試聴」 as
// the voice will be given it, even before it is kept.

#include "console/ReadingsPage.h"
#include "console/WordsController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace fb::console {
namespace {

QString q(const char16_t* s) { return QString::fromUtf16(s); }

class WordsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        page.show();
        list = page.findChild<QTreeWidget*>(QStringLiteral("wordList"));
        written = page.findChild<QLineEdit*>(QStringLiteral("wordWritten"));
        reading = page.findChild<QLineEdit*>(QStringLiteral("wordReading"));
        message = page.findChild<QLabel*>(QStringLiteral("readingMessage"));
        ASSERT_TRUE(list && written && reading && message);
    }
    QPushButton* button(const char* name) { return page.findChild<QPushButton*>(QString::fromLatin1(name)); }
    // As an input method puts text in: non-Latin keys are no key clicks.
    void type(const QString& w, const QString& r) {
        written->clear();
        written->insert(w);
        reading->clear();
        reading->insert(r);
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1);
        return out;
    }

    base::MemoryUserSettings settings;
    speech::WordList words{settings};
    ReadingsPage page;
    QStringList said;
    bool voice = true;
    WordsController controller{page, words, [this](const QString& text) {
                                   said << text;
                                   return voice;
                               }};
    QTreeWidget* list = nullptr;
    QLineEdit* written = nullptr;
    QLineEdit* reading = nullptr;
    QLabel* message = nullptr;
};

TEST_F(WordsPageTest, AWordAddedChangedAndRemovedOnThePageIsKeptPerUser) {
    EXPECT_FALSE(button("wordAdd")->isEnabled());
    type(q(u"祝津"), q(u"しゅくづ"));
    QTest::mouseClick(button("wordAdd"), Qt::LeftButton);
    EXPECT_EQ(rows(), QStringList{q(u"祝津=しゅくづ")});
    EXPECT_EQ(speech::decodeWords(settings.get(speech::kUserWords)),
              (std::vector<speech::Phrase>{{q(u"祝津"), q(u"しゅくづ")}}));
    EXPECT_TRUE(message->text().contains(q(u"しゅくづ")));

    // Enter in the reading adds the next one.
    type(q(u"母恋"), q(u"ぼこい"));
    QTest::keyClick(reading, Qt::Key_Return);
    EXPECT_EQ(rows(), (QStringList{q(u"祝津=しゅくづ"), q(u"母恋=ぼこい")}));

    // Choosing a word fills the fields; 変更 changes what was chosen.
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(written->text(), q(u"祝津"));
    reading->setText(q(u"しゅくず"));
    QTest::mouseClick(button("wordChange"), Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{q(u"祝津=しゅくず"), q(u"母恋=ぼこい")}));

    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(button("wordRemove"), Qt::LeftButton);
    EXPECT_EQ(rows(), QStringList{q(u"祝津=しゅくず")});
    EXPECT_EQ(speech::decodeWords(settings.get(speech::kUserWords)),
              (std::vector<speech::Phrase>{{q(u"祝津"), q(u"しゅくず")}}));
}

TEST_F(WordsPageTest, WhatCannotBeKeptIsSaidOnThePageAndNothingChanges) {
    type(q(u"祝津"), q(u"祝津"));
    QTest::mouseClick(button("wordAdd"), Qt::LeftButton);
    EXPECT_TRUE(message->text().contains(q(u"ひらがなかカタカナ"))) << message->text().toStdString();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(settings.get(speech::kUserWords).isEmpty());

    settings.failSync = true;
    type(q(u"祝津"), q(u"しゅくづ"));
    QTest::mouseClick(button("wordAdd"), Qt::LeftButton);
    EXPECT_TRUE(message->text().contains(q(u"書けませんでした"))) << message->text().toStdString();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(WordsPageTest, ListeningSaysTheWordWithTheReadingTypedBeforeItIsKept) {
    type(q(u"祝津"), q(u"しゅくづ"));
    QTest::mouseClick(button("wordAdd"), Qt::LeftButton);
    struct Case {
        QString written, reading, heard;
    };
    const Case cases[] = {
        {q(u"祝津"), q(u"いわいつ"), q(u"イワイツ")},                 // the typed reading, not the kept one
        {q(u"祝津町2丁目"), q(u""), q(u"シュクヅチョウニチョウメ")},  // with the kept words and the rules
        {q(u"祝津町"), q(u"しゅくづまち"), q(u"シュクヅマチ")},       // the longer word as typed wins
        {q(u""), q(u"ぼこい"), q(u"ボコイ")},                         // the reading alone
    };
    for (const Case& c : cases) {
        said.clear();
        type(c.written, c.reading);
        QTest::mouseClick(button("wordListen"), Qt::LeftButton);
        EXPECT_EQ(said, QStringList{c.heard}) << c.written.toStdString();
    }
    EXPECT_EQ(*words.words(), (std::vector<speech::Phrase>{{q(u"祝津"), q(u"しゅくづ")}}));

    voice = false;
    QTest::mouseClick(button("wordListen"), Qt::LeftButton);
    EXPECT_TRUE(message->text().contains(q(u"声が使えません")));
}

}  // namespace
}  // namespace fb::console

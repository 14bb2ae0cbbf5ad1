// The user's list 「ことば」: any word survives the settings file and a restart, what cannot be kept
// is refused with its reason and changes nothing, and a damaged stored list loses only its
// damaged lines.
#include "base/IniUserSettings.h"
#include "speech/UserWords.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace fb::speech {
namespace {

// The pointer carries no length, so the text runs to its first zero unit and cannot hold one.
QString q(const char16_t* s) { return QString::fromUtf16(s); }

// Adds the words through one list and reads them through a second one on the same path. Each word
// holds something a file format could misread, and the comparison covers both content and order.
TEST(UserWords, AnyWrittenTextSurvivesTheFileAndARestart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fareboard.conf"));
    // What an INI file, the list's own separators or an escape could take for something else.
    const std::vector<Phrase> words = {
        {q(u"祝津"), q(u"しゅくづ")},
        {q(u"a=b;c#d"), q(u"えー")},
        {q(u"\"引用\" [節] \\n"), q(u"いんよう")},
        {q(u"\\"), q(u"ばっくすらっしゅ")},
        {q(u"\\t\\\\"), q(u"えすけーぷ")},
        {q(u"  前後の空白"), q(u"くうはく")},
        {q(u"%41 @ByteArray(x)"), q(u"ぱーせんと")},
        {q(u"🚌バス"), q(u"ばす")},
        {q(u"ｶﾀｶﾅ"), q(u"カタカナ")},
    };
    {
        // The inner block destroys the list and its settings before the path is opened again, so
        // the second pair can know only what reached the file.
        base::IniUserSettings settings(path);
        WordList list(settings);
        for (const Phrase& p : words) ASSERT_EQ(list.add(p.written, p.reading), QString()) << p.written.toStdString();
    }
    base::IniUserSettings again(path);
    WordList list(again);
    std::vector<Phrase> expected = words;
    // Index 5 is the entry with leading blanks; a word put before it in the table moves that
    // index.
    expected[5].written = expected[5].written.trimmed();  // a word is kept trimmed
    EXPECT_EQ(*list.words(), expected);
}

TEST(UserWords, WhatCannotBeKeptIsRefusedWithItsReasonAndChangesNothing) {
    base::MemoryUserSettings settings;
    WordList list(settings);
    // One word has to be there first: the duplicate case needs something to collide with, and the
    // final check needs something that could have been changed.
    ASSERT_EQ(list.add(q(u"祝津"), q(u"しゅくづ")), QString());
    struct Case {
        QString written, reading, says;
    };
    // The two long cases go exactly one character over their limit. The last case gives 祝津 another
    // reading and is still refused, so the written form alone decides what counts as a duplicate.
    const Case cases[] = {
        {q(u""), q(u"よみ"), q(u"ことばが空")},
        {q(u"   "), q(u"よみ"), q(u"ことばが空")},
        {q(u"改\n行"), q(u"よみ"), q(u"改行やタブ")},
        {QString(kMaxWordLength + 1, u'字'), q(u"じ"), q(u"%1 文字まで").arg(kMaxWordLength)},
        {q(u"空"), q(u""), q(u"読みが空")},
        {q(u"空"), q(u"  "), q(u"読みが空")},
        {q(u"漢"), q(u"漢字"), q(u"ひらがなかカタカナ")},
        {q(u"英"), q(u"abc"), q(u"ひらがなかカタカナ")},
        {q(u"長"), QString(kMaxWordReadingLength + 1, u'あ'), q(u"%1 文字まで").arg(kMaxWordReadingLength)},
        {q(u"祝津"), q(u"いわいつ"), q(u"もうあります")},
    };
    for (const Case& c : cases) {
        const QString said = list.add(c.written, c.reading);
        EXPECT_TRUE(said.contains(c.says)) << c.written.toStdString() << ": " << said.toStdString();
    }
    // After ten refusals the word still has its first reading, so the refused duplicate did not
    // overwrite しゅくづ with いわいつ.
    EXPECT_EQ(*list.words(), (std::vector<Phrase>{{q(u"祝津"), q(u"しゅくづ")}}));
    // Both calls look a word up by its written form, and an absent one is reported as already gone
    // instead of being added or ignored.
    EXPECT_TRUE(list.change(q(u"ない"), q(u"ない"), q(u"ない")).contains(q(u"もうありません")));
    EXPECT_TRUE(list.remove(q(u"ない")).contains(q(u"もうありません")));
}

TEST(UserWords, TheListHasALimitThatIsSaid) {
    base::MemoryUserSettings settings;
    std::vector<Phrase> full;
    // The number makes each written form different; repeated words would be dropped on reading and
    // the list would not be full.
    for (int i = 0; i < kMaxUserWords; ++i) full.push_back({QStringLiteral("w%1").arg(i), q(u"だぶりゅ")});
    settings.set(kUserWords, encodeWords(full));
    WordList list(settings);
    ASSERT_EQ(list.words()->size(), size_t(kMaxUserWords));
    // %L1 writes the number in the default locale's form, perhaps with group separators, so the
    // expected text has to be built the same way as the message.
    EXPECT_TRUE(list.add(q(u"もう一つ"), q(u"もうひとつ")).contains(q(u"%L1 件まで").arg(kMaxUserWords)));
    // A hand-made list longer than the limit reads up to it.
    full.push_back({q(u"余り"), q(u"あまり")});
    EXPECT_EQ(decodeWords(encodeWords(full)).size(), size_t(kMaxUserWords));
}

TEST(UserWords, ChangedAndRemovedWordsAreKeptAtOnceAndHeardByTheVoices) {
    base::MemoryUserSettings settings;
    auto list = std::make_unique<WordList>(settings);
    // Taken while the list is still empty and called only later, so it has to deliver the current
    // words and not those of this moment.
    const UserWordsSource source = list->source();
    QSignalSpy changed(list.get(), &WordList::changed);
    ASSERT_EQ(list->add(q(u"祝津"), q(u"しゅくづ")), QString());
    ASSERT_EQ(list->add(q(u"母恋"), q(u"ﾎﾞｺｲ")), QString());
    EXPECT_EQ(list->words()->back().reading, q(u"ボコイ"));  // half-width kana made full-width
    ASSERT_EQ(list->change(q(u"祝津"), q(u"祝津町"), q(u"しゅくづちょう")), QString());
    EXPECT_EQ(list->change(q(u"祝津町"), q(u"母恋"), q(u"ぼこい")).contains(q(u"もうあります")), true);
    // Two additions and one change were accepted. The attempt to rename 祝津町 to 母恋, which is
    // already in the list, was refused and must send no signal.
    EXPECT_EQ(changed.size(), 3);
    // The word's hiragana reading comes out in katakana, and the rest, 2丁目, is still read by the
    // ordinary rules as ニチョウメ.
    EXPECT_EQ(spokenForm(q(u"祝津町2丁目"), *source()), q(u"シュクヅチョウニチョウメ"));
    ASSERT_EQ(list->remove(q(u"祝津町")), QString());
    // Decodes the setting itself and not the list's copy, which shows that the removal was stored
    // without waiting for the list to be destroyed.
    EXPECT_EQ(decodeWords(settings.get(kUserWords)), (std::vector<Phrase>{{q(u"母恋"), q(u"ボコイ")}}));
    // A voice that outlives the list keeps its last words.
    list.reset();
    EXPECT_EQ(source()->size(), 1u);
}

TEST(UserWords, AFailedWriteIsSaidAndTheListStaysAsItWas) {
    base::MemoryUserSettings settings;
    WordList list(settings);
    ASSERT_EQ(list.add(q(u"祝津"), q(u"しゅくづ")), QString());
    // Set only after the first word was stored, so that there is an earlier state to fall back to.
    settings.failSync = true;
    EXPECT_TRUE(list.add(q(u"母恋"), q(u"ぼこい")).contains(q(u"書けませんでした")));
    EXPECT_TRUE(list.remove(q(u"祝津")).contains(q(u"書けませんでした")));
    EXPECT_EQ(*list.words(), (std::vector<Phrase>{{q(u"祝津"), q(u"しゅくづ")}}));
    // The setting must go back as well as the list; otherwise the two would disagree after a
    // change the user was told had failed.
    EXPECT_EQ(decodeWords(settings.get(kUserWords)), *list.words());
}

TEST(UserWords, ADamagedStoredListLosesOnlyItsDamagedLines) {
    // A good line is a word, one tab and a reading. The damaged ones have no tab, two tabs, an
    // unknown escape, a reading with kanji, nothing at all, or a backslash with nothing after it
    // in its field. The last line has no line break and still counts.
    const QString stored =
        q(u"祝津\tしゅくづ\n"
          u"タブなし\n"
          u"二つの\tタブ\tある\n"
          u"悪い\\xエスケープ\tよみ\n"
          u"漢字\t読み\n"
          u"\n"
          u"祝津\tいわいつ\n"  // the same word twice: the first holds
          u"終わり\\\tおわり\n"
          u"母恋\tぼこい");
    EXPECT_EQ(decodeWords(stored), (std::vector<Phrase>{{q(u"祝津"), q(u"しゅくづ")}, {q(u"母恋"), q(u"ぼこい")}}));
}

}  // namespace
}  // namespace fb::speech

// The readings a bus announcer gives, as the rules write them for the voice.
#include "speech/SpokenNumbers.h"
#include "speech/SpokenText.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace fb::speech {
namespace {

// One table row: a text and the whole result expected. Where both are equal, the row pins down a
// text the rules have to leave alone.
struct Case {
    const char16_t* text;
    const char16_t* spoken;
};

QString q(const char16_t* s) { return QString::fromUtf16(s); }

// Many rows come in near pairs, so that a rule made too wide breaks one of them: 札幌駅行き takes ユキ
// but 行きます stays, 新得橋 takes バシ but 新大橋 does not. 港南町一中前 needs three rules in one name, for チョウ,
// イッチュウ and マエ.
TEST(SpokenText, BusPhrasesAndNameEndingsAreReadAsAnAnnouncerSaysThem) {
    const Case cases[] = {
        {u"お降りの方はお知らせください。", u"オオリノカタはお知らせください。"},
        {u"お降りの際は", u"オオリの際は"},
        {u"定期券をお持ちの方は、", u"定期券をお持ちノカタは、"},
        {u"整理券のない方は", u"整理券のナイカタは"},
        {u"その方が早い", u"その方が早い"},  // ほう: a comparison, not a person
        {u"駅の方へ", u"駅の方へ"},          // a direction
        {u"札幌駅行きです。", u"札幌駅ユキです。"},
        {u"室蘭行", u"室蘭ユキ"},
        {u"(急行)函館行き", u"函館ユキ"},
        {u"行きます", u"行きます"},  // the verb
        {u"銀行です", u"銀行です"},  // a word of its own
        {u"銀行前", u"銀行マエ"},
        {u"飛行場", u"飛行場"},
        {u"市役所前", u"市役所マエ"},
        {u"駅前", u"駅前"},  // one kanji before: the dictionary knows it
        {u"午前10時", u"午前ジュウジ"},
        {u"本日午前", u"本日午前"},
        {u"一中前", u"イッチュウマエ"},
        {u"八中前", u"ハッチュウマエ"},
        {u"十中", u"ジュッチュウ"},
        {u"三中前", u"サンチュウマエ"},
        {u"十中八九", u"十中八九"},  // not a school
        {u"港南町2丁目", u"港南チョウニチョウメ"},
        {u"港北町中央", u"港北チョウ中央"},
        {u"港南町一丁目", u"港南チョウ一丁目"},
        {u"港南町一中前", u"港南チョウイッチュウマエ"},
        {u"日の出町", u"日の出チョウ"},
        {u"東町ターミナル", u"ヒガシマチターミナル"},
        {u"港北町", u"港北チョウ"},  // 北町 inside a longer name is not the direction
        {u"港町行き", u"ミナトマチユキ"},
        {u"城下町", u"ジョウカマチ"},
        {u"本町", u"本町"},
        {u"町内会", u"町内会"},
        {u"新得橋", u"新得バシ"},
        {u"春雨橋前", u"春雨バシマエ"},
        {u"大橋", u"大橋"},
        {u"新大橋", u"新大橋"},
        {u"歩道橋", u"歩道橋"},
        {u"鉄道橋", u"鉄道橋"},
        {u"橋本", u"橋本"},
        {u"千代の台団地", u"千代ノダイ団地"},
        {u"桜ヶ丘", u"桜ガ丘"},
        {u"霞ケ関", u"霞ガ関"},
        {u"三ヶ月", u"三ヶ月"},
        {u"ケーキ", u"ケーキ"},
        {u"すずかけ地蔵尊", u"すずかけジゾウソン"},
    };
    for (const Case& c : cases) EXPECT_EQ(spokenForm(q(c.text)), q(c.spoken)) << q(c.text).toStdString();
}

// The sound depends on number and counter together: 8 is ハッ before 丁目 and 線 but ハチ before 号, and 4
// is ヨ before 円, 時 and 人 but シ before 月. In a longer number only the end changes: 11丁目 keeps ジュウ
// and then reads イッチョウメ.
TEST(SpokenText, NumbersWithCountersTakeTheCountersSoundChanges) {
    const Case cases[] = {
        {u"1丁目", u"イッチョウメ"},
        {u"8丁目", u"ハッチョウメ"},
        {u"10丁目", u"ジュッチョウメ"},
        {u"6丁目", u"ロクチョウメ"},
        {u"11丁目", u"ジュウイッチョウメ"},
        {u"20丁目", u"ニジュッチョウメ"},
        {u"北1条西8丁目", u"北イチジョウ西ハッチョウメ"},
        {u"南10条", u"南ジュウジョウ"},
        {u"5号線", u"ゴゴウセン"},
        {u"1号車", u"イチゴウシャ"},
        {u"8号", u"ハチゴウ"},
        {u"1線", u"イッセン"},
        {u"8線", u"ハッセン"},
        {u"6線", u"ロクセン"},
        {u"1区", u"イック"},
        {u"6区", u"ロック"},
        {u"100区", u"ヒャック"},
        {u"3番のりば", u"サンバンのりば"},
        {u"1番線", u"イチバンセン"},
        {u"3系統", u"サンケイトウ"},
        {u"1系統", u"イッケイトウ"},
        {u"4円", u"ヨエン"},
        {u"200円", u"ニヒャクエン"},
        {u"1,000円", u"センエン"},
        {u"１，０００円", u"センエン"},
        {u"3分", u"サンプン"},
        {u"5分", u"ゴフン"},
        {u"10分", u"ジュップン"},
        {u"4時", u"ヨジ"},
        {u"7時", u"シチジ"},
        {u"9時", u"クジ"},
        {u"1人", u"ヒトリ"},
        {u"2人", u"フタリ"},
        {u"4人", u"ヨニン"},
        {u"3ヶ月", u"サンカゲツ"},
        {u"1か所", u"イッカショ"},
        {u"4月", u"シガツ"},
        {u"1中前", u"イッチュウマエ"},
        {u"１２丁目", u"ジュウニチョウメ"},
    };
    for (const Case& c : cases) EXPECT_EQ(spokenForm(q(c.text)), q(c.spoken)) << q(c.text).toStdString();
}

// Here the counters are in kana as well, so ちょうめ and じょう have to act like 丁目 and 条. A number
// without a counter is read as a quantity: 12345 is イチマン, ニセン, サンビャク, ヨンジュウ, ゴ.
TEST(SpokenText, DigitsInKanaReadingsAreSpokenAsNumbers) {
    const Case cases[] = {
        {u"えとも2ちょうめ", u"えともニチョウメ"},
        {u"えとも1ちょうめ", u"えともイッチョウメ"},
        {u"きた10じょうにし", u"きたジュウジョウにし"},
        {u"こくどう36ごうせん", u"こくどうサンジュウロクゴウせん"},
        {u"だい３ばんのりば", u"だいサンバンのりば"},
        {u"ばす12345", u"ばすイチマンニセンサンビャクヨンジュウゴ"},
        {u"ばす１００００００", u"ばすヒャクマン"},
        // Times, decimals and prices with 万 stay for the voice's dictionary.
        {u"10:30発", u"10:30発"},
        {u"1.5キロ", u"1.5キロ"},
        {u"1万円", u"1万円"},
        {u"電話0123", u"電話0123"},
    };
    for (const Case& c : cases) EXPECT_EQ(spokenForm(q(c.text)), q(c.spoken)) << q(c.text).toStdString();
}

// 10000000 splits into 1000 and 0000, giving イッセン and マン, while 1000 alone is セン; a group of zeros
// adds no digits. The 20 nines fill five groups and exceed a 64-bit integer; the 21-digit row is
// read digit by digit instead.
TEST(SpokenNumbers, LargeNumbersAreReadInGroupsOfFour) {
    const Case cases[] = {
        {u"0", u"ゼロ"},
        {u"7", u"ナナ"},
        {u"10", u"ジュウ"},
        {u"300", u"サンビャク"},
        {u"600", u"ロッピャク"},
        {u"800", u"ハッピャク"},
        {u"3000", u"サンゼン"},
        {u"8000", u"ハッセン"},
        {u"1000", u"セン"},
        {u"10000", u"イチマン"},
        {u"10000000", u"イッセンマン"},
        {u"100010001", u"イチオクイチマンイチ"},
        {u"1000000000000", u"イッチョウ"},
        {u"80000000000000000", u"ハッケイ"},
        {u"99999999999999999999",
         u"キュウセンキュウヒャクキュウジュウキュウケイキュウセンキュウヒャクキュウジュウキュウチョウ"
         u"キュウセンキュウヒャクキュウジュウキュウオクキュウセンキュウヒャクキュウジュウキュウマン"
         u"キュウセンキュウヒャクキュウジュウキュウ"},
        {u"007", u"ゼロゼロナナ"},  // a code, not a quantity
        {u"123456789012345678901", u"イチニサンヨンゴロクナナハチキュウゼロイチニサンヨンゴロクナナハチキュウゼロイチ"},
    };
    for (const Case& c : cases) EXPECT_EQ(numberReading(q(c.text)), q(c.spoken)) << q(c.text).toStdString();
    EXPECT_EQ(numberReading(u""), std::nullopt);
    // One character that is no digit refuses the whole text; the 1 before it is not read on its
    // own.
    EXPECT_EQ(numberReading(u"1a"), std::nullopt);
}

// The other rules have to see the name with its brackets gone: in 然別湖（然別湖畔温泉）前 the 前 then follows
// 湖 and becomes マエ.
TEST(SpokenText, BracketedPartsOfNamesAreNotSaid) {
    const Case cases[] = {
        {u"然別湖(然別湖畔温泉)", u"然別湖"}, {u"然別湖（然別湖畔温泉）前", u"然別湖マエ"},
        {u"総合病院《急行》", u"総合病院"},   {u"駅前[2番]", u"駅前"},
        {u"【臨時】札幌駅", u"札幌駅"},       {u"外(内(中)内)外", u"外外"},
        {u"閉じない(括弧", u"閉じない(括弧"},                              // nothing after an unmatched bracket is lost
        {u"余る)括弧", u"余る)括弧"},         {u"(《混ざる)》後", u"後"},  // pairs that cross are both matched
    };
    for (const Case& c : cases) EXPECT_EQ(spokenForm(q(c.text)), q(c.spoken)) << q(c.text).toStdString();
}

// A user's hiragana reading comes out in katakana, and the built-in rules still work on the text
// around it: 祝津町2丁目 becomes シュクヅマチ, not チョウ, followed by ニチョウメ.
TEST(SpokenText, UserWordsComeFirstAndAreNotRewrittenAgain) {
    // 祝津 stands before 祝津町, so the longer word has to win by length and not by its place in the
    // list. The word (急行) includes its brackets, so it must be matched before bracketed parts are
    // dropped.
    const std::vector<Phrase> words = {
        {q(u"祝津"), q(u"しゅくづ")},     {q(u"祝津町"), q(u"しゅくづまち")},
        {q(u"(急行)"), q(u"きゅうこう")}, {q(u"前"), q(u"さき")},
        {q(u""), q(u"なにも")},
    };
    const Case cases[] = {
        {u"祝津公園", u"シュクヅ公園"},
        {u"祝津町2丁目", u"シュクヅマチニチョウメ"},  // the longest word wins
        {u"(急行)札幌行き", u"キュウコウ札幌ユキ"},   // a user's word may keep a bracket said
        {u"駅前", u"駅サキ"},
    };
    for (const Case& c : cases) EXPECT_EQ(spokenForm(q(c.text), words), q(c.spoken)) << q(c.text).toStdString();
}

// Dropping a bracket can bring new neighbours together, as 行 and 前 in 札幌行(急行)前; a rule that met
// them only on a second pass would change the text again.
TEST(SpokenText, ApplyingTheRulesTwiceChangesNothingMore) {
    const char16_t* texts[] = {
        u"次は、港南町2丁目、一中前です。お降りの方はお知らせください。",
        u"X日(あ)前",
        u"((外)",
        u"札幌行(急行)前",
        u"えとも1,000ちょうめ",
        u"桜ヶ丘ケ丘",
    };
    for (const char16_t* t : texts) {
        // The first result is not compared with a fixed reading here, only with what a second pass
        // makes of it.
        const QString once = spokenForm(q(t));
        EXPECT_EQ(spokenForm(once), once) << q(t).toStdString();
    }
}

}  // namespace
}  // namespace fb::speech

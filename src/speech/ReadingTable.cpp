/*
 * Holds the fixed word lists for reading bus announcements aloud: phrases and counters with their
 * katakana readings, endings of place names, words to be kept as they are, and bracket pairs. Each
 * accessor builds its list at the first call and from then on returns a reference to the same
 * constant vector. The two tables with readings are sorted longest first, while the other lists
 * keep the order in which they are written. Some words stand in more than one list, so a change to
 * one list may call for a look at the others.
 */
#include "speech/ReadingTable.h"

#include <algorithm>

namespace fb::speech {

namespace {

// Copies up to the terminating zero, so the text must not hold a zero character. The u prefix on
// the literals makes them UTF-16, as fromUtf16() expects.
QString s(const char16_t* text) { return QString::fromUtf16(text); }

}  // namespace

// The static inside is initialised once, even when several threads make the first call together,
// and it lives until the program ends, so callers may keep the reference.
const std::vector<TablePhrase>& busPhrases() {
    static const std::vector<TablePhrase> table = [] {
        // A row gives the written form, its reading and then, where needed, what must stand before
        // it (After) and behind it (Before); whatever a row leaves out falls to the defaults of
        // TablePhrase. The shorter the written form, the more it needs these limits: 行 is bound on
        // both sides, since it also ends ordinary words, while お降り has no limit at all.
        std::vector<TablePhrase> t = {
            // お降り is おおり in every announcement; the dictionary says オフリ.
            {s(u"お降りの方"), s(u"オオリノカタ")},
            {s(u"お降り"), s(u"オオリ")},
            // The person, not the direction, after a clause: お持ちの方は, 整理券のない方は.
            {s(u"の方"), s(u"ノカタ"), After::Anything, Before::Particle},
            {s(u"ない方"), s(u"ナイカタ"), After::Anything, Before::Particle},
            {s(u"な方"), s(u"ナカタ"), After::Anything, Before::Particle},
            // A destination: 札幌駅行き, 室蘭行.
            {s(u"行き"), s(u"ユキ"), After::Word},
            {s(u"行"), s(u"ユキ"), After::Word, Before::NameEnd},
            // The front of a place: 市役所前, 一中前 (ゼン only in the words kept below).
            {s(u"前"), s(u"マエ"), After::Name, Before::NameEnd, 2},
            // A town's quarter: 中央町, 港北町 (まち in the words kept below and after a direction).
            {s(u"東町"), s(u"ヒガシマチ"), After::NameStart, Before::NameEnd},
            {s(u"西町"), s(u"ニシマチ"), After::NameStart, Before::NameEnd},
            {s(u"南町"), s(u"ミナミマチ"), After::NameStart, Before::NameEnd},
            {s(u"北町"), s(u"キタマチ"), After::NameStart, Before::NameEnd},
            {s(u"町"), s(u"チョウ"), After::Name, Before::NameEnd, 1},
            {s(u"港町"), s(u"ミナトマチ"), After::NameStart, Before::NameEnd},
            {s(u"下町"), s(u"シタマチ"), After::NameStart, Before::NameEnd},
            {s(u"城下町"), s(u"ジョウカマチ"), After::NameStart, Before::NameEnd},
            {s(u"門前町"), s(u"モンゼンマチ"), After::NameStart, Before::NameEnd},
            {s(u"宿場町"), s(u"シュクバマチ"), After::NameStart, Before::NameEnd},
            {s(u"元町"), s(u"モトマチ"), After::NameStart, Before::NameEnd},
            // A bridge at the end of a name takes rendaku: 新得橋 シントクバシ.
            {s(u"橋"), s(u"バシ"), After::Name, Before::NameEnd, 2},
            // A hill or plateau after の: 千代の台 (the dictionary says タイ inside a longer name).
            {s(u"の台"), s(u"ノダイ"), After::Anything, Before::NameEnd},
            // ヶ between two parts of a name: 桜ヶ丘, 霞ケ関.
            {s(u"ヶ"), s(u"ガ"), After::KanjiName, Before::Kanji},
            {s(u"ケ"), s(u"ガ"), After::KanjiName, Before::Kanji},
            {s(u"ヵ"), s(u"ガ"), After::KanjiName, Before::Kanji},
            {s(u"地蔵尊"), s(u"ジゾウソン")},
        };
        // Longest first, so that a search taking the first match meets お降りの方 before お降り, and 行き
        // before 行. The other way round, お降り would match first and leave の方 to a row with
        // conditions of its own. The sort is stable, so rows of equal length stay as listed, and a
        // new row can be put beside its relatives whatever its length.
        std::stable_sort(t.begin(), t.end(), [](const TablePhrase& a, const TablePhrase& b) {
            return a.written.size() > b.written.size();
        });
        return t;
    }();
    return table;
}

// Words that follow a number, each with its plain reading and the kind of sound change it belongs
// to. The reading is given before any such change: 分, ふん and ぷん all have フン, and the CounterSound
// value is what sets them apart from counters that stay as they are.
const std::vector<Counter>& counters() {
    static const std::vector<Counter> table = [] {
        using S = CounterSound;
        // Spellings are listed one by one, so a new variant needs its own row. The small ka of 月
        // and 所 has five forms here (ヶ, ケ, カ, ヵ and か), each written out for both words. Only 中 is
        // tied to what follows it, since it also occurs inside many other words.
        std::vector<Counter> t = {
            {s(u"丁目"), s(u"チョウメ"), S::Geminate},
            {s(u"ちょうめ"), s(u"チョウメ"), S::Geminate},
            {s(u"条"), s(u"ジョウ"), S::Plain},
            {s(u"じょう"), s(u"ジョウ"), S::Plain},
            {s(u"号車"), s(u"ゴウシャ"), S::Plain},
            {s(u"号線"), s(u"ゴウセン"), S::Plain},
            {s(u"号"), s(u"ゴウ"), S::Plain},
            {s(u"ごう"), s(u"ゴウ"), S::Plain},
            {s(u"番線"), s(u"バンセン"), S::Plain},
            {s(u"番地"), s(u"バンチ"), S::Plain},
            {s(u"番目"), s(u"バンメ"), S::Plain},
            {s(u"番"), s(u"バン"), S::Plain},
            {s(u"ばん"), s(u"バン"), S::Plain},
            {s(u"線"), s(u"セン"), S::Geminate},
            {s(u"区"), s(u"ク"), S::GeminateK},
            {s(u"系統"), s(u"ケイトウ"), S::GeminateK},
            {s(u"回"), s(u"カイ"), S::GeminateK},
            {s(u"歳"), s(u"サイ"), S::Geminate},
            {s(u"円"), s(u"エン"), S::Yen},
            {s(u"えん"), s(u"エン"), S::Yen},
            {s(u"分間"), s(u"フンカン"), S::Fun},
            {s(u"分"), s(u"フン"), S::Fun},
            {s(u"ふん"), s(u"フン"), S::Fun},
            {s(u"ぷん"), s(u"フン"), S::Fun},
            {s(u"時間"), s(u"ジカン"), S::Hour},
            {s(u"時"), s(u"ジ"), S::Hour},
            {s(u"人"), s(u"ニン"), S::People},
            {s(u"名"), s(u"メイ"), S::Plain},
            {s(u"台"), s(u"ダイ"), S::Plain},
            {s(u"枚"), s(u"マイ"), S::Plain},
            {s(u"便"), s(u"ビン"), S::Plain},
            {s(u"ヶ月"), s(u"カゲツ"), S::GeminateK},
            {s(u"ケ月"), s(u"カゲツ"), S::GeminateK},
            {s(u"カ月"), s(u"カゲツ"), S::GeminateK},
            {s(u"ヵ月"), s(u"カゲツ"), S::GeminateK},
            {s(u"か月"), s(u"カゲツ"), S::GeminateK},
            {s(u"ヶ所"), s(u"カショ"), S::GeminateK},
            {s(u"ケ所"), s(u"カショ"), S::GeminateK},
            {s(u"カ所"), s(u"カショ"), S::GeminateK},
            {s(u"ヵ所"), s(u"カショ"), S::GeminateK},
            {s(u"か所"), s(u"カショ"), S::GeminateK},
            {s(u"箇所"), s(u"カショ"), S::GeminateK},
            {s(u"月"), s(u"ガツ"), S::Month},
            // A school by its number: 1中 イッチュウ (the kanji numerals are read in SpokenText).
            {s(u"中"), s(u"チュウ"), S::Geminate, Before::NameEnd},
        };
        // Longest first, as in busPhrases(): in 3時間 a search taking the first match must meet 時間
        // before 時, or 間 would be left over without its number.
        std::stable_sort(t.begin(), t.end(),
                         [](const Counter& a, const Counter& b) { return a.written.size() > b.written.size(); });
        return t;
    }();
    return table;
}

// Written forms only: adding a word here gives it no reading. Some entries have their reading
// elsewhere, 前 and 行 in busPhrases(), 丁目 and 条 in counters().
const std::vector<QString>& nameEndings() {
    // Not sorted by length: 口 stands among longer words, and 通 comes before 本通. A caller that
    // needs the longest match has to compare lengths itself.
    static const std::vector<QString> words = {
        s(u"前"),     s(u"入口"),   s(u"入り口"), s(u"口"),   s(u"通"),   s(u"中央"), s(u"東"),     s(u"西"),
        s(u"南"),     s(u"北"),     s(u"駅"),     s(u"公園"), s(u"団地"), s(u"会館"), s(u"役場"),   s(u"役所"),
        s(u"小学校"), s(u"中学校"), s(u"高校"),   s(u"学校"), s(u"大学"), s(u"病院"), s(u"郵便局"), s(u"神社"),
        s(u"寺"),     s(u"営業所"), s(u"停留所"), s(u"車庫"), s(u"下"),   s(u"上"),   s(u"際"),     s(u"詰"),
        s(u"広場"),   s(u"市場"),   s(u"温泉"),   s(u"経由"), s(u"行"),   s(u"方面"), s(u"本通"),   s(u"住宅"),
        s(u"丁目"),   s(u"条"),     s(u"終点"),   s(u"始発"),
    };
    return words;
}

// Words whose last part would be misread by the short rows of busPhrases(). Read by those rows, 午前
// would end in マエ instead of ゼン, 銀行 in ユキ instead of コウ, and 大橋 in バシ instead of ハシ. A newly found
// exception of this kind belongs here.
const std::vector<QString>& keptWords() {
    // The groups matter only to the reader, as the result is one flat list. It is not sorted by
    // length either: 門前 comes well before 門前町, so the first match need not be the longest. Six of
    // the 町 words, such as 港町 and 元町, also have a row with a reading in busPhrases().
    static const std::vector<QString> words = {
        // 前 read ゼン
        s(u"午前"),
        s(u"以前"),
        s(u"事前"),
        s(u"直前"),
        s(u"生前"),
        s(u"空前"),
        s(u"目前"),
        s(u"面前"),
        s(u"寸前"),
        s(u"戦前"),
        s(u"食前"),
        s(u"霊前"),
        s(u"仏前"),
        s(u"神前"),
        s(u"門前"),
        s(u"最前"),
        s(u"眼前"),
        s(u"従前"),
        s(u"産前"),
        s(u"紀元前"),
        s(u"風前"),
        s(u"墓前"),
        s(u"御前"),
        s(u"婚前"),
        s(u"一人前"),
        s(u"人前"),
        s(u"分前"),
        // 町 read まち, or a word of its own
        s(u"城下町"),
        s(u"門前町"),
        s(u"宿場町"),
        s(u"港町"),
        s(u"下町"),
        s(u"元町"),
        s(u"本町"),
        s(u"大町"),
        s(u"新町"),
        s(u"中町"),
        s(u"横町"),
        s(u"裏町"),
        s(u"隣町"),
        s(u"仲町"),
        // 橋 read きょう, and 大橋 おおはし
        s(u"歩道橋"),
        s(u"鉄道橋"),
        s(u"道路橋"),
        s(u"人道橋"),
        s(u"連絡橋"),
        s(u"可動橋"),
        s(u"架道橋"),
        s(u"跨線橋"),
        s(u"跨道橋"),
        s(u"陸橋"),
        s(u"鉄橋"),
        s(u"桟橋"),
        s(u"架橋"),
        s(u"大橋"),
        // 行 of words, not destinations
        s(u"銀行"),
        s(u"急行"),
        s(u"直行"),
        s(u"運行"),
        s(u"通行"),
        s(u"旅行"),
        s(u"発行"),
        s(u"進行"),
        s(u"実行"),
        s(u"飛行"),
        s(u"夜行"),
        s(u"歩行"),
        s(u"修行"),
        s(u"興行"),
        s(u"一行"),
        s(u"代行"),
        s(u"先行"),
        s(u"走行"),
        s(u"流行"),
        s(u"並行"),
        s(u"平行"),
        s(u"移行"),
        s(u"施行"),
        s(u"徐行"),
        s(u"続行"),
        s(u"刊行"),
        s(u"孝行"),
        s(u"奉行"),
        s(u"同行"),
        s(u"逆行"),
        s(u"紀行"),
        s(u"強行"),
        s(u"携行"),
        s(u"現行"),
        s(u"試行"),
        s(u"慣行"),
        s(u"善行"),
        s(u"非行"),
        s(u"尾行"),
        s(u"蛇行"),
        s(u"遂行"),
        s(u"決行"),
        s(u"暴行"),
        s(u"犯行"),
        s(u"快速急行"),
        s(u"準急行"),
        // の方 read ほう
        s(u"この方"),
        s(u"その方"),
        s(u"あの方"),
        s(u"どの方"),
    };
    return words;
}

// Each pair holds the opening bracket first and the closing one second. Half-width and full-width
// forms are separate pairs, so （ is matched with ） and not with the half-width one. The quotation
// marks 「 and 」 are not in the list.
const std::vector<BracketPair>& unspokenBrackets() {
    static const std::vector<BracketPair> pairs = {
        {u'(', u')'}, {u'（', u'）'}, {u'《', u'》'}, {u'[', u']'}, {u'［', u'］'}, {u'【', u'】'}, {u'〔', u'〕'},
    };
    return pairs;
}

}  // namespace fb::speech

/*
 * Turns a string of digits into its katakana reading, alone or with a counter. numberWords()
 * builds the number as a list of words rather than one string, because sound changes depend on the
 * last word and must not touch the rest. numberReading() joins that list as it is, while
 * countedReading() first adjusts the last word, and sometimes the start of the counter, by the
 * kind of sound asked for. Input that is empty or holds anything but digits gives no value.
 */
#include "speech/SpokenNumbers.h"

#include <array>
#include <vector>

namespace fb::speech {

namespace {

const std::array<QString, 10> kDigit = {QStringLiteral("ゼロ"),  QStringLiteral("イチ"), QStringLiteral("ニ"),
                                        QStringLiteral("サン"),  QStringLiteral("ヨン"), QStringLiteral("ゴ"),
                                        QStringLiteral("ロク"),  QStringLiteral("ナナ"), QStringLiteral("ハチ"),
                                        QStringLiteral("キュウ")};

// Takes ASCII and full-width digits alike; -1 marks everything else, which makes numberWords()
// give up.
int digitValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'０' && c <= u'９') return c.unicode() - u'０';
    return -1;
}

// A number as words, the last of which a counter may change.
using Words = std::vector<QString>;

// 0..9999 as words (empty for 0).
void appendGroup(Words& out, int n) {
    const int th = n / 1000, hu = n / 100 % 10, te = n / 10 % 10, on = n % 10;
    if (th) {
        if (th == 3)
            out.push_back(QStringLiteral("サンゼン"));
        else if (th == 8)
            out.push_back(QStringLiteral("ハッセン"));
        else if (th == 1)
            out.push_back(QStringLiteral("セン"));
        else
            out.push_back(kDigit[th] + QStringLiteral("セン"));
    }
    if (hu) {
        if (hu == 3)
            out.push_back(QStringLiteral("サンビャク"));
        else if (hu == 6)
            out.push_back(QStringLiteral("ロッピャク"));
        else if (hu == 8)
            out.push_back(QStringLiteral("ハッピャク"));
        else if (hu == 1)
            out.push_back(QStringLiteral("ヒャク"));
        else
            out.push_back(kDigit[hu] + QStringLiteral("ヒャク"));
    }
    if (te) {
        // The digit and ジュウ are separate words, so 20 ends in a plain ジュウ that the later sound
        // changes can match. For 10 there is no digit before it.
        if (te > 1) out.push_back(kDigit[te]);
        out.push_back(QStringLiteral("ジュウ"));
    }
    if (on) out.push_back(kDigit[on]);
}

std::optional<Words> numberWords(QStringView digits) {
    if (digits.isEmpty()) return std::nullopt;
    std::vector<int> d;
    d.reserve(digits.size());
    for (QChar c : digits) {
        const int v = digitValue(c);
        if (v < 0) return std::nullopt;
        d.push_back(v);
    }
    Words out;
    // Too long, or with a leading zero, it is read digit by digit: "007" is ゼロゼロナナ. A lone "0"
    // goes on to the grouping below. kUnit has five entries, so kMaxNumberDigits must not exceed
    // 20.
    if (d.size() > kMaxNumberDigits || (d.size() > 1 && d.front() == 0)) {
        for (int v : d) out.push_back(kDigit[v]);
        return out;
    }
    // Groups of four from the right: 京 兆 億 万 and the ones.
    static const std::array<QString, 5> kUnit = {QString(), QStringLiteral("マン"), QStringLiteral("オク"),
                                                 QStringLiteral("チョウ"), QStringLiteral("ケイ")};
    const int groups = (int(d.size()) + 3) / 4;
    for (int g = groups - 1; g >= 0; --g) {
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            // Positions left of the first digit count as 0. For 12345 there are two groups: g = 1
            // reads positions -3 to 0 and gives 1, g = 0 reads positions 1 to 4 and gives 2345.
            const int pos = int(d.size()) - 1 - (g * 4 + 3 - i);
            n = n * 10 + (pos >= 0 ? d[pos] : 0);
        }
        // A group of zeros says neither digits nor unit, so 100000001 is イチオクイチ. It also keeps
        // group.back() below from meeting an empty list.
        if (!n) continue;
        Words group;
        appendGroup(group, n);
        if (g > 0) {
            // 1000万 イッセンマン, 1兆 イッチョウ, 8兆 ハッチョウ, 10兆 ジュッチョウ, 1京 イッケイ
            QString& last = group.back();
            if (g >= 3) {
                if (last == QStringView(u"イチ"))
                    last = QStringLiteral("イッ");
                else if (last == QStringView(u"ハチ"))
                    last = QStringLiteral("ハッ");
                else if (last == QStringView(u"ジュウ"))
                    last = QStringLiteral("ジュッ");
                else if (g == 4 && last == QStringView(u"ヒャク"))
                    last = QStringLiteral("ヒャッ");
                else if (g == 4 && last == QStringView(u"ロク"))
                    last = QStringLiteral("ロッ");
            }
            // True only for a group of exactly 1000 before a unit; 1000 by itself stays セン.
            if (last == QStringView(u"セン") && n >= 1000 && n < 2000 && n % 1000 == 0)
                last = QStringLiteral("イッセン");
            group.push_back(kUnit[g]);
        }
        out.insert(out.end(), group.begin(), group.end());
    }
    // Only zero leaves the list empty here, so a successful result has at least one word, which
    // lastIs() and countedReading() rely on.
    if (out.empty()) out.push_back(kDigit[0]);
    return out;
}

QString joined(const Words& w) {
    QString s;
    for (const QString& x : w) s += x;
    return s;
}

bool lastIs(const Words& w, const char16_t* word) { return w.back() == QStringView(word); }

}  // namespace

std::optional<QString> numberReading(QStringView digits) {
    const std::optional<Words> w = numberWords(digits);
    if (!w) return std::nullopt;
    return joined(*w);
}

// The digits may be of either width. A caller that dereferences the result unchecked, as
// readSchool() does, must pass a non-empty string of digits.
std::optional<QString> countedReading(QStringView digits, CounterSound sound, const QString& counterReading) {
    std::optional<Words> w = numberWords(digits);
    if (!w) return std::nullopt;
    Words& words = *w;
    // A reference into words: changing it changes the reading joined at the end, so nothing may be
    // added to words after this.
    QString& last = words.back();
    QString counter = counterReading;
    // Tells 1 and 2 from numbers that merely end in them: 21 is ニ, ジュウ, イチ.
    const bool single = words.size() == 1;
    // Shortens the last word where it can and returns whether it did; ロク and ヒャク change only with
    // kRow.
    auto geminate = [&](bool kRow) {
        if (last == QStringView(u"イチ"))
            last = QStringLiteral("イッ");
        else if (last == QStringView(u"ハチ"))
            last = QStringLiteral("ハッ");
        else if (last == QStringView(u"ジュウ"))
            last = QStringLiteral("ジュッ");
        else if (kRow && last == QStringView(u"ロク"))
            last = QStringLiteral("ロッ");
        else if (kRow && last == QStringView(u"ヒャク"))
            last = QStringLiteral("ヒャッ");
        else
            return false;
        return true;
    };
    switch (sound) {
    case CounterSound::Plain: break;
    case CounterSound::Geminate: geminate(false); break;
    case CounterSound::GeminateK: geminate(true); break;
    case CounterSound::Fun: {
        // geminate() stands first so that it runs every time. With the counter フン, 1 becomes イップン
        // and 3 サンプン, while 2 stays ニフン.
        const bool hard = geminate(true) || lastIs(words, u"サン") || lastIs(words, u"ヨン") ||
                          lastIs(words, u"セン") || lastIs(words, u"マン");
        if (hard && counter.startsWith(u'フ')) counter[0] = u'プ';
        break;
    }
    case CounterSound::Yen:
        if (lastIs(words, u"ヨン")) last = QStringLiteral("ヨ");
        break;
    // Only the last word changes, so 19 becomes ジュウク before the counter.
    case CounterSound::Hour:
        if (lastIs(words, u"ヨン"))
            last = QStringLiteral("ヨ");
        else if (lastIs(words, u"ナナ"))
            last = QStringLiteral("シチ");
        else if (lastIs(words, u"キュウ"))
            last = QStringLiteral("ク");
        break;
    case CounterSound::People:
        // These two words already include the counter, so counterReading is left out; 14 goes on
        // to become ジュウヨ plus the counter.
        if (single && lastIs(words, u"イチ")) return QStringLiteral("ヒトリ");
        if (single && lastIs(words, u"ニ")) return QStringLiteral("フタリ");
        if (lastIs(words, u"ヨン")) last = QStringLiteral("ヨ");
        break;
    case CounterSound::Month:
        if (lastIs(words, u"ヨン"))
            last = QStringLiteral("シ");
        else if (lastIs(words, u"ナナ"))
            last = QStringLiteral("シチ");
        else if (lastIs(words, u"キュウ"))
            last = QStringLiteral("ク");
        break;
    }
    return joined(words) + counter;
}

}  // namespace fb::speech

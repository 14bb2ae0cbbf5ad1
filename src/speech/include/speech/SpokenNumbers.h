#pragma once
// Numbers as a Japanese announcer says them, in katakana: 215 ニヒャクジュウゴ, 10,000 イチマン,
// and with a counter, whose first sound changes the number's last word (1丁目 イッチョウメ,
// 8丁目 ハッチョウメ, 10丁目 ジュッチョウメ, 6区 ロック, 3分 サンプン, 4円 ヨエン). Pure.

#include <QString>
#include <QStringView>

#include <optional>

namespace fb::speech {

// The longest number read as a number; longer runs of digits are read digit by digit.
inline constexpr int kMaxNumberDigits = 20;

// How a counter changes the number before it.
enum class CounterSound {
    Plain,      // 条 ジョウ, 号 ゴウ, 番 バン: no change
    Geminate,   // 丁目, 線, 中: イチ ハチ ジュウ become イッ ハッ ジュッ
    GeminateK,  // 区, 回, 系統: and ロク ヒャク become ロッ ヒャッ
    Fun,        // 分: as GeminateK, and フン becomes プン after them and after サン ヨン セン マン
    Yen,        // 円: ヨン becomes ヨ
    Hour,       // 時: ヨン ナナ キュウ become ヨ シチ ク
    People,     // 人: 1 ヒトリ, 2 フタリ, ヨン becomes ヨ
    Month,      // 月: ヨン ナナ キュウ become シ シチ ク
};

// The katakana reading of digits (ASCII or full-width, nothing else); nothing when digits is empty
// or holds anything but digits. Runs longer than kMaxNumberDigits, or with a leading zero, are read
// digit by digit.
std::optional<QString> numberReading(QStringView digits);
// The reading of digits followed by a counter read counterReading (katakana) that sounds as said.
std::optional<QString> countedReading(QStringView digits, CounterSound sound, const QString& counterReading);

}  // namespace fb::speech

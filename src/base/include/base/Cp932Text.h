#pragma once
// Text on its way into a CP932 file written for the board: characters that Unicode and CP932
// spell differently, compatibility forms, and the full-width forms the board draws one to a cell.
// base/Cp932 converts; this decides what to write when the text does not convert as it stands.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fb::base::cp932 {

// The CP932 spelling of a character that looks the same (〜 U+301C as ～ U+FF5E), or c itself.
QChar lookAlike(QChar c);

struct Substituted {
    QByteArray bytes;      // CP932
    QStringList replaced;  // 「Ⅻ」を「XII」: compatibility forms written in their plain letters
    QStringList lost;      // characters with no CP932 form at all, written as '?'
};

// Look-alikes silently, compatibility forms (NFKC) with a note, anything else as '?' with a note.
Substituted encodeSubstituting(const QString& text);

// Half-width ASCII, the blank and half-width katakana in their full-width forms where CP932 has
// them (大沢1丁目 → 大沢１丁目, ｼﾞｬｽｺ → ジャスコ): the board draws two bytes to a cell, so a half-width
// character would shift every character after it across two cells.
QString toFullWidth(const QString& text);

}  // namespace fb::base::cp932

#pragma once
// Code page 932 (Shift-JIS) is the text of every file and of every byte count the board makes.
// This is the one place that converts; everything else holds QString.

#include <QByteArray>
#include <QString>

namespace fb::base::cp932 {

// Undecodable bytes become U+FFFD, one per bad byte; decoding never fails.
QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);
// The text of bytes that are all valid CP932, or false (out untouched) when some byte is not.
bool decodeStrict(const char* data, qsizetype size, QString* out);

struct Encoded {
    QByteArray bytes;         // unrepresentable characters are written as '?'
    bool ok = true;           // false when some character has no CP932 form
    qsizetype badIndex = -1;  // index in the source text of the first such character
    QString badChar;          // that character (one or two UTF-16 units)
};
Encoded encode(const QString& text);

// True when every character of text has a CP932 form.
bool representable(const QString& text);

// Length of text in CP932 bytes (an unrepresentable character counts as one byte, as '?').
qsizetype byteLength(const QString& text);

// Bytes start .. start + length - 1 (start counts from 1) of the CP932 form of text, decoded back.
// A cut through a double-byte character leaves its half as U+FFFD. length < 0 means to the end.
QString midBytes(const QString& text, qsizetype start, qsizetype length = -1);

// True when b opens a double-byte character.
constexpr bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace fb::base::cp932

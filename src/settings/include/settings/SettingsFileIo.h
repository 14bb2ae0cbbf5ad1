#pragma once
// The settings file on disk: reading its bytes and writing them safely, with the messages the
// operator gets when either fails.

#include <QByteArray>
#include <QString>

namespace fb::settings {

// "エラー Code:" code CR LF "内容:" description.
QString fileErrorText(int code, const QString& description);

// Writes bytes as the file at path: a new file beside the old one, which replaces the old one only
// once it is complete. On failure the old file stays as it was, nothing else is left behind and
// errorText (when given) gets the message to show. Only where the folder takes no new file but the
// file itself is writable is it rewritten in place.
bool writeSettingsBytes(const QString& path, const QByteArray& bytes, QString* errorText);

enum class SettingsRead { Missing, Read, Failed };
// Reads at most the longest possible settings file. No file (or a folder): Missing, silently. A
// file that cannot be read: Failed, with the message in errorText.
SettingsRead readSettingsBytes(const QString& path, QByteArray& bytes, QString* errorText);

}  // namespace fb::settings

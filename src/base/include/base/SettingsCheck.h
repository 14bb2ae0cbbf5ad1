#pragma once
// Whether a QSettings file holds what was written to it. QSettings reports no error for a file that
// a full disk cut short, so a writer that must not call a failed write a success reads it back.

#include <QSettings>

namespace fb::base {

// After sync(): true when the file on disk holds every key of s with the value s holds (values
// compared as text where they have one).
bool writtenWhole(const QSettings& s);

// sync(), then whether the write reached the disk whole; when it did not, a later sync writes
// everything again.
bool syncWhole(QSettings& s);

}  // namespace fb::base

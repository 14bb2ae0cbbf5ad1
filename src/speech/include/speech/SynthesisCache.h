#pragma once
// What the synthesizers made, kept on disk so that a line made once (or ahead of need) plays again
// at once, in this run and the next. One file per entry in a folder of its own; an entry's name is
// a hash of its key (the synthesizer's identity, the tuning and the exact text it was given) and
// the key itself is stored inside and compared, so two texts never share an entry.
//
// Nothing read is trusted: an entry that is not a regular file of its own (a symlink, a FIFO), has
// a bad header, another key, a size that does not match its header or samples that do not match
// its checksum is removed and reads as missing, to be made again. Entries are written to a
// temporary file and renamed into place, so a reader never sees half of one. When the folder holds
// more than its bound, the entries used longest ago go first (a read refreshes an entry's time).
// A write that fails leaves no entry and is no failure of speech.
//
// Safe to use from several threads at once, and from several programs on one folder.

#include "speech/Synthesizer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

namespace fb::speech {

class SynthesisCache {
public:
    // Enough for the lines of several long routes at the voices' rates (a line of 5 s is about
    // 220 KB at 22 kHz, 480 KB at 48 kHz).
    static constexpr qint64 kDefaultMaxBytes = qint64(128) << 20;
    // One entry at most: some ten minutes of 48 kHz mono, far longer than any announcement.
    static constexpr qint64 kMaxEntryBytes = qint64(64) << 20;
    static constexpr qint64 kMaxKeyBytes = qint64(4) << 20;
    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 384000;
    static constexpr int kMaxChannels = 8;

    // $XDG_CACHE_HOME/fareboard/speech, or ~/.cache/fareboard/speech.
    static QString defaultFolder();

    explicit SynthesisCache(QString folder = defaultFolder(), qint64 maxBytes = kDefaultMaxBytes);

    const QString& folder() const { return folder_; }
    qint64 maxBytes() const { return max_; }

    // The key of what the synthesizer named identity makes of text with tuning.
    static QByteArray keyOf(const QString& identity, const VoiceTuning& tuning, const QString& text);
    // The file that holds key's entry.
    QString pathFor(const QByteArrayView key) const;

    // The sound kept for key; nullopt when there is none or it could not be trusted (then it is gone).
    std::optional<Pcm> find(const QByteArrayView key);
    // Whether an entry for key looks whole (its header, key and size; its samples are checked by find).
    bool contains(const QByteArrayView key) const;
    // Keeps pcm for key, in place of any entry it had; false when it could not be kept.
    bool store(const QByteArrayView key, const Pcm& pcm);
    // The bytes of the entries in the folder now.
    qint64 totalBytes() const;

    // The entry's file as bytes, and back: nullopt for anything that is not an entry of key.
    static QByteArray entryBytes(const QByteArrayView key, const Pcm& pcm);
    static std::optional<Pcm> parseEntry(QByteArrayView bytes, QByteArrayView key);

private:
    // Takes the oldest entries out until the folder is well below its bound. Under mutex_.
    void trim();

    QString folder_;
    qint64 max_;
    std::mutex mutex_;
    qint64 total_ = -1;  // the folder's entries as last counted and since written; -1: not counted
};

}  // namespace fb::speech

#pragma once
// The HTS voices Open JTalk can speak with: every .htsvoice file under the system's voice folder and
// the user's own ($XDG_DATA_HOME/fareboard/voices), each looked at before it is offered. A file is
// offered only when its header is a whole, consistent HTS voice of version 1.0 for Japanese whose
// data parts lie inside the file; anything else (cut, foreign, huge, a link to nowhere) is left out
// with the reason, so the engine is never handed a file it might choke on. The walk is bounded in
// depth, in entries looked at and in voices kept, and follows no link into a folder it has seen.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace fb::jtalk {

// The largest voice file taken (Debian's is about 1.2 MB, the largest voices known some 10 MB).
inline constexpr qint64 kMaxVoiceBytes = 128 * 1024 * 1024;
// The header is text before "[DATA]"; a real one is under 2 KB.
inline constexpr qsizetype kMaxVoiceHeaderBytes = 64 * 1024;
inline constexpr int kMaxVoiceDepth = 4;       // folders below a voice folder
inline constexpr int kMaxVoiceEntries = 4000;  // files and folders looked at in one walk
inline constexpr int kMaxVoices = 200;         // voices offered

// What the header of a voice file says, or why it is no voice.
struct VoiceHeader {
    int samplingRate = 0;
    QString comment;
    QString error;  // not empty: not a voice to offer, and why (Japanese)
};

// head: the first bytes of the file (at most kMaxVoiceHeaderBytes are looked at); fileSize: the
// whole file's size, against which the data parts are checked.
VoiceHeader checkVoiceHeader(QByteArrayView head, qint64 fileSize);

struct VoiceFolder {
    QString path;
    QString label;  // what the console calls it: 「システム」, 「ユーザー」
};

struct Voice {
    QString path;  // absolute, as found
    QString name;  // the file's name without .htsvoice; a name found before gets ~2, ~3, …
    QString folder;
    QString label;  // of the folder it was found under
    qint64 size = 0;
    int samplingRate = 0;
};

struct RejectedVoice {
    QString path;
    QString reason;
};

struct VoiceCatalog {
    std::vector<Voice> voices;  // in the order of the folders, by name within each
    std::vector<RejectedVoice> rejected;
    QStringList notes;  // a walk cut short, a folder that cannot be read
    const Voice* find(const QString& path) const;
};

// /usr/share/hts-voice
QString systemVoiceFolder();
// $XDG_DATA_HOME/fareboard/voices (it need not exist)
QString userVoiceFolder();
// The system's folder, then the user's.
std::vector<VoiceFolder> defaultVoiceFolders();

VoiceCatalog scanVoices(const std::vector<VoiceFolder>& folders);

// 1.2 MB, 830 KB, 512 バイト
QString sizeText(qint64 bytes);

}  // namespace fb::jtalk

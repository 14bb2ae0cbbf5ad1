/*
 * Finds the voice files that Open JTalk can use and says why others were turned down. scanVoices
 * sends one Walk through the given folders in order; the Walk collects voices, rejections and
 * notes, and its counts and its sets of seen paths run across all of the folders. Each candidate
 * has its header read by checkVoiceHeader, which judges the file from its first bytes and its size
 * without loading the voice data. Limits on depth, entries, voices and sizes bound the work.
 */
#include "jtalk/VoiceCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace fb::jtalk {

namespace {

VoiceHeader noVoice(const QString& why) {
    VoiceHeader h;
    h.error = why;
    return h;
}

// "12-345" as a range of offsets into the data part.
bool rangeWithin(QByteArrayView text, qint64 dataSize) {
    // Both ends belong to the range, so 12-345 needs at least 346 bytes of data. A dash at the
    // front or none at all is refused, and so is a missing number, which fails to parse.
    const qsizetype dash = text.indexOf('-');
    if (dash <= 0) return false;
    bool okA = false, okB = false;
    const qint64 a = text.first(dash).toLongLong(&okA);
    const qint64 b = text.sliced(dash + 1).toLongLong(&okB);
    return okA && okB && a >= 0 && a <= b && b < dataSize;
}

}  // namespace

// head is the start of the file and fileSize the length of the whole, so a file cut short shows up
// when its ranges reach past the end. On any fault the result carries the error alone, without the
// values read so far.
VoiceHeader checkVoiceHeader(QByteArrayView head, qint64 fileSize) {
    if (fileSize > kMaxVoiceBytes)
        return noVoice(
            QStringLiteral("大きすぎます(%1。扱うのは %2 まで)").arg(sizeText(fileSize), sizeText(kMaxVoiceBytes)));
    head = head.first(std::min(head.size(), kMaxVoiceHeaderBytes));
    if (!head.startsWith("[GLOBAL]")) return noVoice(QStringLiteral("HTS の声のファイルではありません"));
    // The line that opens the data must lie within the part of the file that was read; a longer
    // header is refused as unfinished.
    qsizetype end = head.indexOf("\n[DATA]\n");
    qsizetype newline = 1;
    if (end < 0) {
        end = head.indexOf("\r\n[DATA]\r\n");
        newline = 2;
    }
    if (end < 0) return noVoice(QStringLiteral("見出しが終わっていません(壊れているか、途中で切れています)"));
    // Skips the line break, the 6 characters of [DATA] and the break after it. With end at 1000
    // the data starts at 1008 with LF and at 1010 with CR LF; a file of 51008 bytes with LF then
    // has 50000 bytes of data, and its last valid offset is 49999.
    const qint64 dataStart = end + newline + 6 + newline;
    const qint64 dataSize = fileSize - dataStart;
    if (dataSize <= 0) return noVoice(QStringLiteral("声のデータがありません"));

    VoiceHeader h;
    QByteArrayView section;
    bool version = false, japanese = false, frame = false, states = false, streams = false, positions = false;
    const QByteArrayView text = head.first(end);
    qsizetype at = 0;
    while (at <= text.size()) {
        qsizetype eol = text.indexOf('\n', at);
        if (eol < 0) eol = text.size();
        QByteArrayView line = text.sliced(at, eol - at);
        at = eol + 1;
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and being
        // refused where char is signed.
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return noVoice(QStringLiteral("見出しに文字でないものがあります"));
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line;
            continue;
        }
        // This holds in every section, but only [GLOBAL] and [POSITION] are looked into further.
        // Keys not named below are passed over.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return noVoice(QStringLiteral("見出しの行が読めません"));
        const QByteArrayView key = line.first(colon);
        const QByteArrayView value = line.sliced(colon + 1);
        if (section == "[GLOBAL]") {
            bool ok = false;
            if (key == "HTS_VOICE_VERSION") {
                if (value != "1.0")
                    return noVoice(QStringLiteral("版 %1 の声は扱えません").arg(QString::fromUtf8(value)));
                version = true;
            } else if (key == "SAMPLING_FREQUENCY") {
                h.samplingRate = value.toInt(&ok);
                if (!ok || h.samplingRate < 8000 || h.samplingRate > 192000)
                    return noVoice(QStringLiteral("標本化周波数が読めません"));
            } else if (key == "FRAME_PERIOD") {
                // The comparison runs first and sets ok, which is then read; the order matters. A
                // bad value leaves the flag false and is reported after the loop as a missing
                // entry.
                frame = value.toInt(&ok) > 0 && ok;
            } else if (key == "NUM_STATES") {
                states = value.toInt(&ok) > 0 && ok;
            } else if (key == "NUM_STREAMS") {
                streams = value.toInt(&ok) > 0 && ok;
            } else if (key == "FULLCONTEXT_FORMAT") {
                if (value != "HTS_TTS_JPN") return noVoice(QStringLiteral("日本語の声ではありません"));
                japanese = true;
            } else if (key == "COMMENT") {
                h.comment = QString::fromUtf8(value).trimmed();
            }
        } else if (section == "[POSITION]") {
            // One range or a list of them per part, each inside the data.
            qsizetype from = 0;
            // Running up to and including the end makes an empty value, or a comma at the end,
            // give an empty range, which rangeWithin refuses.
            while (from <= value.size()) {
                qsizetype comma = value.indexOf(',', from);
                if (comma < 0) comma = value.size();
                if (!rangeWithin(value.sliced(from, comma - from), dataSize))
                    return noVoice(QStringLiteral("データの位置がファイルの外を指しています(途中で切れています)"));
                from = comma + 1;
            }
            positions = true;
        }
    }
    if (!version) return noVoice(QStringLiteral("声の版が書かれていません"));
    if (!japanese) return noVoice(QStringLiteral("日本語の声かどうかが書かれていません"));
    if (!h.samplingRate || !frame || !states || !streams)
        return noVoice(QStringLiteral("見出しに欠けている項目があります"));
    if (!positions) return noVoice(QStringLiteral("データの位置が書かれていません"));
    return h;
}

// Compares the path as text, so another spelling or a link to the same file is not found. The
// pointer is into voices and holds only while that vector is unchanged.
const Voice* VoiceCatalog::find(const QString& path) const {
    for (const Voice& v : voices)
        if (v.path == path) return &v;
    return nullptr;
}

QString systemVoiceFolder() { return QStringLiteral("/usr/share/hts-voice"); }

QString userVoiceFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/fareboard/voices");
}

// The order counts: a file reachable from both folders is listed under the first, and chooseEngine
// falls back to the first voice found.
std::vector<VoiceFolder> defaultVoiceFolders() {
    return {{systemVoiceFolder(), QStringLiteral("システム")}, {userVoiceFolder(), QStringLiteral("ユーザー")}};
}

namespace {

struct Walk {
    VoiceCatalog catalog;
    QSet<QString> foldersSeen;  // canonical: a link back up is walked once
    QSet<QString> filesSeen;    // canonical: a voice reached twice is offered once
    int entries = 0;
    bool cut = false;

    void file(const QFileInfo& info, const VoiceFolder& root) {
        const QString path = info.absoluteFilePath();
        const QString real = info.canonicalFilePath();
        // The rejection names the path as found, not the target of a link, so that a chosen path
        // can be matched to its reason.
        auto reject = [&](const QString& why) { catalog.rejected.push_back({path, why}); };
        if (real.isEmpty()) return reject(QStringLiteral("リンク先がありません"));
        const QFileInfo target(real);
        // Tested before the file is opened, since opening a named pipe could wait for a writer
        // without end.
        if (!target.isFile()) return reject(QStringLiteral("ふつうのファイルではありません"));
        if (filesSeen.contains(real)) return;
        // Marked before the checks that follow, so a bad file reached twice is also reported once.
        filesSeen.insert(real);
        const qint64 size = target.size();
        if (size > kMaxVoiceBytes)
            return reject(
                QStringLiteral("大きすぎます(%1。扱うのは %2 まで)").arg(sizeText(size), sizeText(kMaxVoiceBytes)));
        QFile f(real);
        if (!f.open(QIODevice::ReadOnly)) return reject(QStringLiteral("開けません(%1)").arg(f.errorString()));
        const QByteArray head = f.read(kMaxVoiceHeaderBytes);
        const VoiceHeader h = checkVoiceHeader(head, size);
        if (!h.error.isEmpty()) return reject(h.error);
        // The walk of the current folder goes on, and each further usable file is rejected in the
        // same way; cut only keeps scanVoices from starting the next folder.
        if (int(catalog.voices.size()) >= kMaxVoices) {
            cut = true;
            return reject(QStringLiteral("声が多すぎるので、%1 個より先は出しません").arg(kMaxVoices));
        }
        // Names key what a voice made (speech::Synthesizer::identity): two files of one name get two.
        QString name = info.completeBaseName();
        for (int n = 2;
             std::any_of(catalog.voices.begin(), catalog.voices.end(), [&](const Voice& v) { return v.name == name; });
             ++n)
            name = info.completeBaseName() + QStringLiteral("~%1").arg(n);
        catalog.voices.push_back({path, name, info.absolutePath(), root.label, size, h.samplingRate});
    }

    void folder(const QString& path, const VoiceFolder& root, int depth) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty() || foldersSeen.contains(real)) return;
        foldersSeen.insert(real);
        const QDir dir(path);
        // Hidden and System bring in dangling links and special files, so that file can say why
        // they are no use. Sorting by name makes the numbered names and the first voice
        // independent of the order on disk.
        const QFileInfoList list = dir.entryInfoList(
            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& info : list) {
            // Counts everything listed, not just voices, over all folders. Once past the limit,
            // each folder still open stops at its next entry, and cut keeps the note from being
            // written again.
            if (++entries > kMaxVoiceEntries) {
                if (!cut)
                    catalog.notes << QStringLiteral("%1: ファイルが多すぎるので、%2 個より先は見ていません")
                                         .arg(root.path)
                                         .arg(kMaxVoiceEntries);
                cut = true;
                return;
            }
            if (info.isDir()) {
                // The folder given by the caller has depth 0, so folders down to depth
                // kMaxVoiceDepth are listed and deeper ones are not entered.
                if (depth < kMaxVoiceDepth) folder(info.absoluteFilePath(), root, depth + 1);
            } else if (info.fileName().endsWith(QStringLiteral(".htsvoice"), Qt::CaseInsensitive)) {
                file(info, root);
            }
        }
    }
};

}  // namespace

VoiceCatalog scanVoices(const std::vector<VoiceFolder>& folders) {
    Walk w;
    for (const VoiceFolder& f : folders) {
        if (w.cut) break;
        const QFileInfo info(f.path);
        if (!info.exists()) continue;  // no voices there yet
        if (!info.isDir()) {
            w.catalog.notes << QStringLiteral("%1: フォルダーではありません").arg(f.path);
            continue;
        }
        if (!info.isReadable()) {
            w.catalog.notes << QStringLiteral("%1: 読めません").arg(f.path);
            continue;
        }
        w.folder(f.path, f, 0);
    }
    return w.catalog;
}

// KB are rounded to the nearest whole number: 1600 bytes give (1600 + 512) / 1024 = 2. MB keep one
// decimal, so 1572864 bytes give 1.5 MB.
QString sizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024) return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    if (bytes >= 1024) return QStringLiteral("%1 KB").arg((bytes + 512) / 1024);
    return QStringLiteral("%1 バイト").arg(bytes);
}

}  // namespace fb::jtalk

#include "gtfs/GtfsFeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace fb::gtfs {

namespace {

// No feed file of a real operator comes near this; it stops a hostile zip from exhausting memory.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

const QStringList& wantedFiles() {
    static const QStringList names{
        QStringLiteral("stops.txt"),       QStringLiteral("routes.txt"),          QStringLiteral("trips.txt"),
        QStringLiteral("stop_times.txt"),  QStringLiteral("fare_attributes.txt"), QStringLiteral("fare_rules.txt"),
        QStringLiteral("translations.txt"),
    };
    return names;
}

QString lineError(const QString& file, int line, const QString& what) {
    return QStringLiteral("%1 %2 行目: %3").arg(file).arg(line).arg(what);
}

FeedFiles readFolder(const QString& dir) {
    FeedFiles f;
    QDir d(dir);
    if (!d.exists()) {
        f.error = QStringLiteral("%1: フォルダーがありません").arg(dir);
        return f;
    }
    // An unpacked zip often holds the feed one folder down, as the zip itself may.
    if (!d.exists(QStringLiteral("stops.txt"))) {
        QStringList inner;
        for (const QString& sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QDir(d.filePath(sub)).exists(QStringLiteral("stops.txt"))) inner << sub;
        if (inner.size() == 1) d.setPath(d.filePath(inner.front()));
    }
    for (const QString& name : wantedFiles()) {
        QFile file(d.filePath(name));
        if (!file.exists()) continue;
        if (!file.open(QIODevice::ReadOnly)) {
            f.error = QStringLiteral("%1: 開けません (%2)").arg(name, file.errorString());
            return f;
        }
        if (file.size() > kMaxFileBytes) {
            f.error = QStringLiteral("%1: ファイルが大きすぎます").arg(name);
            return f;
        }
        f.files.insert(name, file.readAll());
    }
    return f;
}

FeedFiles readZip(const QByteArray& zipBytes) {
    FeedFiles f;
    zip_error_t ze;
    zip_error_init(&ze);
    // The buffer source does not copy: zipBytes outlives the archive.
    zip_source_t* src = zip_source_buffer_create(zipBytes.constData(), static_cast<zip_uint64_t>(zipBytes.size()), 0, &ze);
    if (!src) {
        f.error = QStringLiteral("zip を読めません");
        zip_error_fini(&ze);
        return f;
    }
    std::unique_ptr<zip_t, ZipCloser> z(zip_open_from_source(src, ZIP_RDONLY, &ze));
    if (!z) {
        zip_source_free(src);
        f.error = QStringLiteral("zip を読めません (%1)").arg(QString::fromUtf8(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return f;
    }
    zip_error_fini(&ze);

    // The feed's files sit at the top of the archive or all in one folder: take the folder of the
    // first stops.txt found, or of the first wanted file when there is none.
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    QString prefix;
    bool havePrefix = false;
    std::vector<std::pair<QString, zip_uint64_t>> entries;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nm = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (!nm) continue;
        // Some Windows archivers write the folder separator as a backslash.
        const QString name = QString::fromUtf8(nm).replace(QLatin1Char('\\'), QLatin1Char('/'));
        entries.emplace_back(name, static_cast<zip_uint64_t>(i));
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        const QString base = name.mid(slash + 1);
        if (base == QLatin1String("stops.txt") && !havePrefix) {
            prefix = name.left(slash + 1);
            havePrefix = true;
        }
    }
    if (!havePrefix) {
        for (const auto& [name, idx] : entries) {
            const QString base = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
            if (wantedFiles().contains(base)) {
                prefix = name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
                break;
            }
        }
    }
    for (const auto& [name, idx] : entries) {
        if (!name.startsWith(prefix)) continue;
        const QString base = name.mid(prefix.size());
        if (!wantedFiles().contains(base) || f.files.contains(base)) continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), idx, 0, &st) != 0) {
            f.error = QStringLiteral("%1: zip の中のファイルを読めません").arg(base);
            return f;
        }
        if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(kMaxFileBytes)) {
            f.error = QStringLiteral("%1: ファイルが大きすぎます").arg(base);
            return f;
        }
        zip_file_t* zf = zip_fopen_index(z.get(), idx, 0);
        if (!zf) {
            f.error = QStringLiteral("%1: zip の中のファイルを開けません (%2)")
                          .arg(base, QString::fromUtf8(zip_strerror(z.get())));
            return f;
        }
        QByteArray data;
        char buf[65536];
        bool bad = false;
        for (;;) {
            const zip_int64_t got = zip_fread(zf, buf, sizeof buf);
            if (got < 0) {
                bad = true;
                break;
            }
            if (got == 0) break;
            if (data.size() + got > kMaxFileBytes) {
                bad = true;
                break;
            }
            data.append(buf, static_cast<qsizetype>(got));
        }
        const QString why = bad ? QString::fromUtf8(zip_file_strerror(zf)) : QString();
        zip_fclose(zf);
        if (bad) {
            f.error = QStringLiteral("%1: zip の中のファイルが壊れています (%2)").arg(base, why);
            return f;
        }
        f.files.insert(base, data);
    }
    return f;
}

FeedFiles readFeed(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) return readFolder(path);
    if (!info.exists()) {
        FeedFiles f;
        f.error = QStringLiteral("%1: ありません").arg(path);
        return f;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FeedFiles f;
        f.error = QStringLiteral("%1: 開けません (%2)").arg(path, file.errorString());
        return f;
    }
    FeedFiles f = readZip(file.readAll());
    if (!f.error.isEmpty()) f.error = QStringLiteral("%1: %2").arg(path, f.error);
    return f;
}

Table readTable(const QString& file, const QByteArray& bytes, const QStringList& required) {
    std::vector<csv::Line> lines;
    Table t = readTable(file, bytes, required, [&](const Table&, const csv::Line& l) {
        lines.push_back(l);
        return true;
    });
    if (t.error.isEmpty()) t.lines = std::move(lines);
    return t;
}

Table readTable(const QString& file, const QByteArray& bytes, const QStringList& required,
                const std::function<bool(const Table& head, const csv::Line&)>& onLine) {
    Table t;
    t.file = file;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        t.warning = QStringLiteral("%1 に UTF-8 として読めないバイトがあります (シフトJIS で保存したファイルかもしれません)").arg(file);
    bool haveHeader = false;
    bool stopped = false;
    const csv::Table parsed = csv::parse(text, [&](csv::Line& l) {
        if (!haveHeader) {
            haveHeader = true;
            for (const QString& h : l.fields) t.header << h.trimmed();
            for (const QString& r : required)
                if (!t.header.contains(r)) {
                    t.error = lineError(file, l.number, QStringLiteral("列 %1 がありません").arg(r));
                    return false;
                }
            return true;
        }
        // A spreadsheet saves an emptied row as a line of bare commas: that is a blank line too.
        if (std::all_of(l.fields.begin(), l.fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); }))
            return true;
        // A trailing comma too many leaves empty fields past the header; they hold nothing.
        while (l.fields.size() > t.header.size() && l.fields.last().trimmed().isEmpty()) l.fields.removeLast();
        if (l.fields.size() > t.header.size()) {
            t.error = lineError(file, l.number,
                                QStringLiteral("列が見出しより多くあります (%1 列、見出しは %2 列)")
                                    .arg(l.fields.size())
                                    .arg(t.header.size()));
            return false;
        }
        if (!onLine(t, l)) {
            stopped = true;
            return false;
        }
        return true;
    });
    if (!t.error.isEmpty() || stopped) return t;
    if (!parsed.error.isEmpty()) {
        t.error = lineError(file, parsed.errorLine, parsed.error);
        return t;
    }
    if (!haveHeader && !required.isEmpty()) t.error = lineError(file, 1, QStringLiteral("見出し行がありません"));
    return t;
}

}  // namespace fb::gtfs

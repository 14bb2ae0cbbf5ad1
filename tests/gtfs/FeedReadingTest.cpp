// Reading a feed that is damaged or hostile: every limit refuses with a message naming the file,
// nothing blocks on a FIFO or a device, a Shift-JIS feed reads as such, a zip that could unpack
// outside its folder or that is cut short is one clear message, and the command names the feed once.

#include "GtfsTestUtil.h"
#include "base/Cp932.h"
#include "gtfs/FeedTable.h"
#include "gtfs/GtfsImport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace fb;
using gtfstest::lineFeed;
using gtfstest::MiniFeed;

namespace {

// Turns the files into bytes, so that a test can swap one for bytes that are not valid UTF-8 and
// that a QString would not carry unchanged.
QHash<QString, QByteArray> bytesOf(const MiniFeed& f) {
    QHash<QString, QByteArray> out;
    for (auto it = f.files.begin(); it != f.files.end(); ++it) out.insert(it.key(), it.value().toUtf8());
    return out;
}

// Imports from memory without touching the disk; limits left out take their default values.
gtfs::ImportResult importWith(QHash<QString, QByteArray> files, const gtfs::FeedLimits& limits = {}) {
    return gtfs::importFeed(gtfs::Feed::fromFiles(files, limits));
}

// True only when the file opened and took as many bytes as were given; the file closes as f goes
// out of scope.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// FB_BINARY_DIR has to be a string literal from the build, as it is joined to the path by the
// compiler. The command must be built before these tests run.
QString hy3Program() { return QStringLiteral(FB_BINARY_DIR "/tools/hy3/hy3"); }

// When finished is false the command did not start or did not end in time, and exitCode says
// nothing; tests assert finished first.
struct CommandRun {
    int exitCode = -1;
    QString err;
    bool finished = false;
};
// Runs the command and waits at most 20 seconds, so one that blocks on a FIFO is killed and
// reported as not finished instead of holding up the tests. Its messages are expected on the error
// stream, in UTF-8.
CommandRun hy3(const QStringList& args) {
    QProcess p;
    p.start(hy3Program(), args);
    CommandRun r;
    r.finished = p.waitForFinished(20000);
    if (!r.finished) p.kill();
    r.exitCode = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Each case tightens one limit and leaves the others at their defaults, so the refusal can be put
// down to that limit.
TEST(FeedLimits, EachLimitRefusesWithAMessageNamingTheFile) {
    struct Case {
        const char* what;
        QString file;
        QByteArray text;
        gtfs::FeedLimits limits;
        QString expected;
    };
    const MiniFeed base = lineFeed(3, {QStringLiteral("A,R1,,,")}, {QStringLiteral("A,200,JPY,0,0")});
    gtfs::FeedLimits rows, line, file, feed, fields;
    rows.optionalRows = 100;
    line.lineBytes = 1000;
    // The file for this limit is a header and 5000 line breaks: it holds no rows, so its size
    // alone must refuse it. 4096 bytes is the 4 KiB of the message.
    file.fileBytes = 4096;
    // The file inserted for this case has more than 3000 bytes by itself, which takes the sum of
    // the feed over the limit while that file stays within its own.
    feed.feedBytes = 3000;
    // The header of that case has 40 commas after route_id, which makes 41 columns.
    fields.fields = 20;
    QByteArray junk = "trans_id,lang,translation\n";
    // Rows with one field out of three: short rows do not end the reading, so the count of rows is
    // what is reached.
    for (int i = 0; i < 1000; ++i) junk += "a\n";
    const Case cases[] = {
        {"rows of an optional table", QStringLiteral("translations.txt"), junk, rows,
         QStringLiteral("translations.txt 102 行目: 行が多すぎます (上限 100 行)")},
        {"a long line", QStringLiteral("stops.txt"), "stop_id,stop_name\nS0," + QByteArray(2000, 'x') + "\n", line,
         QStringLiteral("stops.txt 2 行目: 行が長すぎます")},
        {"a big file", QStringLiteral("stop_times.txt"), "trip_id,stop_id,stop_sequence\n" + QByteArray(5000, '\n'),
         file, QStringLiteral("stop_times.txt が大きすぎます (上限 4 KiB)")},
        {"the feed together", QStringLiteral("translations.txt"),
         "trans_id,lang,translation\n" + QByteArray(3000, '\n'), feed,
         QStringLiteral("フィードのファイルが合わせて大きすぎます")},
        {"many columns", QStringLiteral("routes.txt"), "route_id" + QByteArray(40, ',') + "\nR1\n", fields,
         QStringLiteral("routes.txt 1 行目: 列が多すぎます (上限 20 列)")},
    };
    for (const Case& c : cases) {
        QHash<QString, QByteArray> files = bytesOf(base);
        files.insert(c.file, c.text);
        const gtfs::ImportResult r = importWith(files, c.limits);
        EXPECT_TRUE(r.error.contains(c.expected)) << c.what << ": " << r.error.toStdString();
        // A refused feed yields no output at all, not the part read before the limit.
        EXPECT_TRUE(r.files.empty()) << c.what;
    }
}

// The refusal is on the Feed as soon as it is made from the archive; no import is run here.
TEST(FeedLimits, AZipWhoseFileWouldUnpackTooBigIsRefusedBeforeReading) {
    MiniFeed f = lineFeed(3, {}, {});
    QString times = QStringLiteral("trip_id,stop_id,stop_sequence\n");
    // Each row has at least 8 bytes, so the 50,000 rows unpack to 400,000 bytes or more against a
    // limit of 65,536.
    for (int i = 0; i < 50000; ++i) times += QStringLiteral("T1,S0,%1\n").arg(i);  // compresses well
    f.files[QStringLiteral("stop_times.txt")] = times;
    const QByteArray zip = f.zip();
    gtfs::FeedLimits small;
    small.fileBytes = 64 * 1024;
    const gtfs::Feed feed = gtfs::Feed::fromZip(zip, small);
    EXPECT_EQ(feed.error(), QStringLiteral("stop_times.txt は展開すると大きすぎます (上限 64 KiB)"));
    // One file that is too big empties the whole feed: stops.txt is small but is not offered
    // either.
    EXPECT_FALSE(feed.has(QStringLiteral("stops.txt")));
    // Raised to 4 GiB so that the next refusal can come only from the size of the archive. The LL
    // keeps the shift out of int, where it would overflow.
    small.fileBytes = 4LL << 30;
    // One byte less than the archive has, the closest value that must still refuse it.
    small.zipBytes = zip.size() - 1;
    EXPECT_EQ(gtfs::Feed::fromZip(zip, small).error(),
              QStringLiteral("zip が大きすぎます (上限 %1 KiB)").arg((zip.size() - 1) / 1024));
}

TEST(FeedZip, ANameOutsideItsFolderOrACutArchiveIsOneClearMessage) {
    const MiniFeed f = lineFeed(3, {}, {});
    // The entries lie under a folder, which is allowed; only a folder that leads outside is
    // refused.
    const QByteArray good = f.zip(QStringLiteral("feed"));
    struct Case {
        const char* what;
        QByteArray zip;
        QString expected;
    };
    // The cuts fall at different places: among the entries, inside the 30 fixed bytes of the first
    // header, and at the end, where losing 30 bytes breaks the end record of at least 22. Bytes
    // that do not begin like an archive, and no bytes, are told apart from a cut one.
    const Case cases[] = {
        {"../ names", f.zip(QStringLiteral("..")),
         QStringLiteral("zip の中に、フォルダーの外を指す名前「../routes.txt」があるため読みません")},
        {"cut in half", good.left(good.size() / 2), QStringLiteral("zip が途中で切れています")},
        {"cut in its first header", good.left(10), QStringLiteral("zip が途中で切れています")},
        {"cut before its table", good.left(good.size() - 30), QStringLiteral("zip が途中で切れています")},
        {"not a zip", QByteArray("stop_id,stop_name\n"), QStringLiteral("zip ではありません")},
        {"no bytes", QByteArray(), QStringLiteral("zip ではありません")},
    };
    for (const Case& c : cases) {
        const gtfs::ImportResult r = gtfs::importFeed(gtfs::Feed::fromZip(c.zip));
        // The whole message is compared, so nothing may be put before or after it.
        EXPECT_EQ(r.error, c.expected) << c.what;
        EXPECT_TRUE(r.files.empty()) << c.what;
    }
    // Bytes of an entry that do not unpack are named with the file.
    QByteArray damaged = good;
    // The name occurs first in the entry's own header, ahead of its data; the table at the end of
    // the archive repeats it later.
    const qsizetype at = damaged.indexOf("stop_times.txt");
    // Fails for -1 as well. A name never stands at 0, as the fixed part of the header comes before
    // it.
    ASSERT_GT(at, 0);
    // The name has 14 bytes, so starting 20 on leaves the header and the name intact and changes
    // the packed data. XOR with a value other than zero alters each byte it touches, and the
    // second bound keeps the loop inside the archive.
    for (qsizetype i = at + 20; i < at + 60 && i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    const gtfs::ImportResult r = gtfs::importFeed(gtfs::Feed::fromZip(damaged));
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("stop_times.txt"))) << r.error.toStdString();
}

// Opening a FIFO that has no writer waits, and /dev/zero never ends, so the kind of file has to be
// settled before reading from it.
TEST(FeedFiles, OnlyRegularFilesAreReadSoAFifoOrADeviceNeverBlocks) {
    QTemporaryDir dir;
    lineFeed(3, {}, {}).write(dir.path());
    const QString stops = QDir(dir.path()).filePath(QStringLiteral("stops.txt"));
    struct Case {
        const char* what;
        // Replaces stops.txt and tells whether the system call worked. The lambdas refer to the
        // path in this test and must not outlive it.
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(stops).constData(), 0600) == 0; }},
        {"a link to /dev/zero", [&] { return ::symlink("/dev/zero", QFile::encodeName(stops).constData()) == 0; }},
    };
    for (const Case& c : cases) {
        // mkfifo and symlink both fail on a path that exists. The first round takes away the
        // regular file, the second the FIFO of the first.
        QFile::remove(stops);
        ASSERT_TRUE(c.make()) << c.what;
        const gtfs::ImportResult r = gtfs::importFeed(gtfs::readFeed(dir.path()));
        EXPECT_EQ(r.error, QStringLiteral("stops.txt: 普通のファイルではないため読みません")) << c.what;
        // The command too, within its time, naming the feed once.
        const CommandRun run = hy3({QStringLiteral("import-gtfs"), dir.path(), dir.filePath(QStringLiteral("out"))});
        ASSERT_TRUE(run.finished) << c.what;
        EXPECT_EQ(run.exitCode, 1) << c.what;
        // The output folder lies under the same path, so a count of one also shows that the
        // command does not print it.
        EXPECT_EQ(run.err.count(dir.path()), 1) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
    }
    // A FIFO given as the zip.
    const QString fifo = dir.filePath(QStringLiteral("feed.zip"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The Feed's own message has no path in it; the command puts the path in front when it prints.
    EXPECT_EQ(gtfs::Feed::open(fifo).error(), QStringLiteral("普通のファイルではないため読みません"));
}

TEST(FeedEncoding, ShiftJisIsReadAsSuchAndAnythingElseIsRefusedNamingTheFile) {
    const MiniFeed base = lineFeed(3, {}, {});
    struct Case {
        const char* what;
        QByteArray stops;
        QString error;    // empty: imports
        QString warning;  // expected among the warnings when it imports
    };
    const QByteArray header = "stop_id,stop_name\n";
    // Raw CP932 bytes, joined to the other text as they are; passing them through a QString would
    // convert them.
    const QByteArray sjis = base::cp932::encode(QStringLiteral("市役所前")).bytes;
    const Case cases[] = {
        {"UTF-8 with a BOM", "\xEF\xBB\xBF" + header + "S0,駅前\nS1,中町\nS2,終点\n", {}, {}},
        {"Shift-JIS",
         header + "S0," + sjis + "\nS1,B\nS2,C\n",
         {},
         QStringLiteral("stops.txt は UTF-8 でないため、シフトJIS (CP932) として読みました")},
        {"neither",
         header + "S0,\x80\xFF\xFE\nS1,B\nS2,C\n",
         QStringLiteral("stops.txt 2 行目: UTF-8 でもシフトJIS でもない文字があります"),
         {}},
        {"UTF-8, then a stray byte",
         header + "S0,駅前\nS1,\x82\xA0\nS2,C\n",
         QStringLiteral("stops.txt 3 行目: UTF-8 として読めないバイトがあります"),
         {}},
        {"Shift-JIS, then a stray byte",
         header + "S0," + sjis + "\nS1,\x81\x20\nS2,C\n",
         QStringLiteral("stops.txt 3 行目: シフトJIS として読めないバイトがあります"),
         {}},
    };
    for (const Case& c : cases) {
        QHash<QString, QByteArray> files = bytesOf(base);
        files.insert(QStringLiteral("stops.txt"), c.stops);
        const gtfs::ImportResult r = importWith(files);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(r.error.isEmpty()) << c.what << ": " << r.error.toStdString();
            // Where no warning is expected nothing is checked, so the BOM case shows just that the
            // import succeeds.
            if (!c.warning.isEmpty()) {
                // The filtered list must be exactly this one entry: the encoding is reported once
                // for the file, not once for each name.
                EXPECT_EQ(r.warnings.filter(QStringLiteral("シフトJIS")), QStringList{c.warning}) << c.what;
            }
        } else {
            EXPECT_TRUE(r.error.startsWith(c.error)) << c.what << ": " << r.error.toStdString();
        }
    }
    // The table above looks only at messages; this import shows that the name itself was decoded
    // correctly.
    QHash<QString, QByteArray> files = bytesOf(base);
    files.insert(QStringLiteral("stops.txt"), header + "S0," + sjis + "\nS1,B\nS2,C\n");
    EXPECT_EQ(importWith(files).routes.at(0).records[0].name(), QStringLiteral("市役所前"));
}

// Every line of a table as (line number, fields).
std::vector<std::pair<int, std::vector<std::string>>> readAll(const QByteArray& text, qint64 piece, QString* error) {
    // piece is how many bytes the feed hands over at a time; the run with 0 is the one the others
    // are compared with.
    const gtfs::Feed feed = gtfs::Feed::fromFiles({{QStringLiteral("stops.txt"), text}}, {}, piece);
    gtfs::TableReader t(feed, QStringLiteral("stops.txt"), 1'000'000);
    std::vector<std::pair<int, std::vector<std::string>>> out;
    if (t.open() != gtfs::TableReader::Opened::Ok) {
        *error = t.error();
        return out;
    }
    // next() gives false both at the end and at a fault, so error() is read after the loop to tell
    // which it was. Rows before the fault are still returned.
    while (t.next()) {
        std::vector<std::string> f;
        // Takes three fields whatever the row has; a missing one reads as empty. They are copied
        // into strings because the rows outlast the reader.
        for (int c = 0; c < 3; ++c) f.emplace_back(t.field(c));
        out.emplace_back(t.line(), std::move(f));
    }
    *error = t.error();
    return out;
}

TEST(FeedTable, LinesReadTheSameHoweverTheBytesArrive) {
    // Quoted line breaks and quotes, CR LF, a lone CR, blank and comma-only lines, a BOM, blanks
    // around fields, a field longer than the read buffer, and a broken line at the end.
    const QByteArray big(300 * 1024, 'x');
    // By line: the header is 1, the first row runs over 2 and 3, 4 is blank, 5 has bare commas, 6
    // ends in a lone CR, 7 holds the long field, 8 has an empty quoted field and 9 opens a quote
    // that never closes.
    const QByteArray text =
        "\xEF\xBB\xBF"
        "a,b,c\r\n"
        "1,\"two\nlines\",\"say \"\"hi\"\"\"\r\n"
        "\r\n,,\r\n"
        "  2 ,\xE3\x80\x80全角\xE3\x80\x80,x\r"
        "3,\"" +
        big +
        "\",y\n"
        "4,\"\",\n"
        "5,\"open\n";
    QString wholeError;
    const auto whole = readAll(text, 0, &wholeError);
    // Blank and comma-only lines give no row but still count as lines, and the broken line at the
    // end gives none.
    ASSERT_EQ(whole.size(), 4u) << wholeError.toStdString();
    // A row bears the number of the line it starts on, here 2, although it ends on 3.
    EXPECT_EQ(whole[0].first, 2);
    EXPECT_EQ(whole[0].second, (std::vector<std::string>{"1", "two\nlines", "say \"hi\""}));
    EXPECT_EQ(whole[1].first, 6);
    // The blanks taken off the ends include the full-width space, not just the ASCII one.
    EXPECT_EQ(whole[1].second, (std::vector<std::string>{"2", "全角", "x"}));
    EXPECT_EQ(whole[2].first, 7);
    EXPECT_EQ(whole[2].second[1].size(), static_cast<size_t>(big.size()));
    EXPECT_EQ(whole[3].first, 8);
    EXPECT_EQ(whole[3].second, (std::vector<std::string>{"4", "", ""}));
    EXPECT_EQ(wholeError, QStringLiteral("stops.txt 9 行目: 引用符が閉じていません"));
    // Pieces this small split the BOM, a CR LF, a doubled quote and the bytes of one character
    // between two reads. Line numbers are part of the comparison.
    for (const qint64 piece : {1, 2, 3, 7, 4096}) {
        QString error;
        EXPECT_EQ(readAll(text, piece, &error), whole) << piece;
        EXPECT_EQ(error, wholeError) << piece;
    }
}

// The quick split looks at many bytes at a step: a line end, a comma, a CR LF, a quote or a byte
// past ASCII at every place of a step (and across two) is read as a plain split would read it.
TEST(FeedTable, EveryPlaceInALineIsSplitAlike) {
    const QByteArray kinds[] = {"", "\r", "\xE5\x85\xA8", "\""};  // nothing, CR LF, a UTF-8 kanji, a quoted field
    // The line grows by one byte at a time, so that its end and the inserted bytes come to stand
    // at ever different places.
    for (int len = 1; len <= 70; ++len)
        for (const QByteArray& kind : kinds) {
            // Fields of x with a comma every fifth byte, the third field quoted for "\"".
            QByteArray line;
            // Begins with one empty field, as a line without a comma is one field; each comma then
            // opens the next.
            std::vector<std::string> expected(1);
            for (int i = 0; i < len; ++i) {
                // Commas stand at 4, 9, 14 and so on, so a full field is four x. A length of 7
                // gives "xxxx,xx".
                if (i % 5 == 4) {
                    line += ',';
                    expected.emplace_back();
                } else {
                    line += 'x';
                    expected.back() += 'x';
                }
            }
            if (kind == "\"") {
                // There is a third field only from length 10 on, where the second comma is in.
                if (expected.size() < 3) continue;
                // The third field starts after the comma at 9, so start is 10 for each length that
                // gets here.
                const int start = static_cast<int>(line.indexOf(',', line.indexOf(',') + 1)) + 1;
                line.insert(start, '"');
                // Searched after the opening quote went in, so the position already allows for it.
                // With no further comma the field runs to the end of the line, and at length 10
                // the result is an empty pair of quotes.
                const qsizetype end = line.indexOf(',', start);
                line.insert(end < 0 ? line.size() : end, '"');
            } else if (kind == "\r") {
                // With the line break added below this is a CR LF, which belongs to the line end,
                // so the expected fields stay as they are.
                line += '\r';
            } else if (!kind.isEmpty()) {
                line.insert(len / 2, kind);
                // A field and its comma take five bytes. For length 26 the kanji goes in at 13,
                // which is field 2 at offset 3, giving "xxx全x".
                const int field = (len / 2) / 5;
                expected[static_cast<size_t>(field)].insert(static_cast<size_t>(len / 2 - field * 5), kind.constData());
            }
            // readAll returns three fields, so longer rows are cut to that and shorter ones are
            // filled up with empty fields.
            expected.resize(3);
            // At length 70 a line has 14 commas and so 15 fields, which is why the header has 15
            // columns: a filled field beyond the header would be a fault. The line is written
            // twice so that it is also read from a second starting place.
            const QByteArray text = "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o\n" + line + "\n" + line + "\n";
            QString error;
            const auto rows = readAll(text, 0, &error);
            ASSERT_EQ(rows.size(), 2u) << len << " " << kind.toStdString() << ": " << error.toStdString();
            for (const auto& [n, fields] : rows)
                EXPECT_EQ(fields, expected) << len << " " << kind.toStdString() << " line " << n;
        }
}

// The path must come from one place only: the command puts it before the Feed's message, and the
// message must not repeat it.
TEST(FeedCommand, MessagesNameTheFeedOnce) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nonexist.zip"));
    const QString cut = dir.filePath(QStringLiteral("trunc.zip"));
    const QByteArray zip = lineFeed(3, {}, {}).zip();
    // Half an archive, so the file exists and the fault lies in its contents.
    ASSERT_TRUE(writeFile(cut, zip.left(zip.size() / 2)));
    struct Case {
        QString feed, expected;
    };
    // The line break closing each expected text shows that nothing follows the message on its
    // line.
    const Case cases[] = {
        {missing, QStringLiteral("hy3: %1: ありません\n").arg(missing)},
        {cut, QStringLiteral("hy3: %1: zip が途中で切れています\n").arg(cut)},
    };
    for (const Case& c : cases) {
        const CommandRun run = hy3({QStringLiteral("import-gtfs"), c.feed, dir.filePath(QStringLiteral("out"))});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.expected)) << run.err.toStdString();
        EXPECT_EQ(run.err.count(c.feed), 1) << run.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
}

}  // namespace

// How the announcements say each stop: readings.csv written and read, the user's readings kept
// over a new import, a changed reading rewriting exactly the announcements that speak the stop,
// and the spoken form surviving the speech's dictionary.

#include "GtfsTestUtil.h"
#include "announce/KanaReading.h"
#include "base/Cp932.h"
#include "gtfs/ImportJob.h"
#include "gtfs/Readings.h"
#include "support/FileSizeCap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include "support/QtPrint.h"
#include "support/TestFiles.h"

using namespace fb;
using gtfstest::MiniFeed;
using gtfstest::snapshot;

namespace {

using fbtest::readFile;
using fbtest::writeFile;
// Returns the rows of the announcement file <number>tp.csv as they stand in it, quotes and
// trailing numbers included, so the tests compare whole rows. The file is CP932 with CRLF line
// ends; skipping empty parts keeps the last CRLF from adding an empty row, and would also hide a
// blank line in the middle.
QStringList tape(const QString& dir, int number) {
    return base::cp932::decode(readFile(QDir(dir).filePath(QStringLiteral("%1tp.csv").arg(number))))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Two routes over 甲 乙 丙 (R1) and 丁 乙 (R2); the feed reads 甲 and 乙, not 丙 or 丁.
MiniFeed twoRoutes() {
    // Built on the one-line feed of four stops, S0 to S3 in the order of the names given. The
    // files set below take the place of whatever lineFeed put under the same names, so the texts
    // here are the whole content of those files.
    MiniFeed f = gtfstest::lineFeed(
        4, {}, {}, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")});
    // The short names 1 and 2 become the file numbers, which is why the tests look for 1tp.csv and
    // 2tp.csv.
    f.files[QStringLiteral("routes.txt")] =
        QStringLiteral("route_id,route_short_name,route_long_name\nR1,1,一号線\nR2,2,二号線\n");
    f.files[QStringLiteral("trips.txt")] = QStringLiteral("route_id,service_id,trip_id\nR1,W,T1\nR2,W,T2\n");
    // T1 calls at S0, S1, S2 and T2 at S3, S1. 乙 (S1) is therefore a middle stop of route 1 and
    // the terminus of route 2, so one change of its reading touches both files and, in route 2,
    // the greeting as well.
    f.files[QStringLiteral("stop_times.txt")] =
        QStringLiteral("trip_id,stop_id,stop_sequence\nT1,S0,1\nT1,S1,2\nT1,S2,3\nT2,S3,1\nT2,S1,2\n");
    // The ja-Hrkt rows are the feed's readings, keyed by the stop's name and not by its id. 丙 and
    // 丁 have none, which gives the tests a stop that must be said by its name.
    f.files[QStringLiteral("translations.txt")] =
        QStringLiteral("trans_id,lang,translation\n甲,ja-Hrkt,こう\n乙,ja-Hrkt,おつ\n");
    return f;
}

// twoRoutes() in dir/feed, and dir/out holding a readings.csv of these rows under its header; the out folder.
QString feedAndReadings(const QTemporaryDir& dir, const QByteArray& rows) {
    twoRoutes().write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    writeFile(QDir(out).filePath(QStringLiteral("readings.csv")),
              "stop_name,reading,source,feed_reading,route_numbers\n" + rows);
    return out;
}

TEST(SpokenKana, HiraganaIsSpokenInKatakanaAndTheRestStays) {
    struct Case {
        QString reading, spoken;
    };
    // Letters change one for one with no regard to how they sound: は becomes ハ even where speech
    // would say ワ. ゔ and the repeat marks ゝゞ have katakana partners too, while kanji, the long
    // vowel mark and existing katakana pass through.
    const Case cases[] = {
        {QStringLiteral("はへの"), QStringLiteral("ハヘノ")},
        {QStringLiteral("ひがしまちたーみなる"), QStringLiteral("ヒガシマチターミナル")},
        {QStringLiteral("ゔぃれっじ"), QStringLiteral("ヴィレッジ")},
        {QStringLiteral("エヌエイチケー前"), QStringLiteral("エヌエイチケー前")},
        {QStringLiteral("ゝゞ"), QStringLiteral("ヽヾ")},
    };
    for (const Case& c : cases) EXPECT_EQ(gtfs::spokenKana(c.reading), c.spoken) << c.reading.toStdString();
}

// The speech reads a text through MeCab; a reading in hiragana can come out as other words, the
// same reading in katakana comes out as written.
TEST(SpokenKana, TheSpeechDictionaryReadsTheKatakanaAsWritten) {
    QString why;
    // open gives null and fills why when the reader can't be had. The test is then skipped with
    // that reason, since it says nothing about spokenKana on such a machine.
    const std::unique_ptr<announce::KanaReading> mecab = announce::KanaReading::open({}, &why);
    if (!mecab) GTEST_SKIP() << why.toStdString();
    // Shows the trouble that spokenKana avoids: within the sentence the は and へ of はへの are read as
    // particles, giving ワエノ where the stop is called ハヘノ.
    EXPECT_EQ(mecab->toKana(QStringLiteral("次は、はへのです。")), QStringLiteral("ツギワ、ワエノデス。"));
    for (const QString& reading : {QStringLiteral("はへの"), QStringLiteral("しゅくづこうえんいりぐち"),
                                   QStringLiteral("ひがしまちたーみなる")}) {
        const QString said = gtfs::spokenKana(reading);
        // The frame around the name is read as ツギワ and デス whatever the name is, so putting the
        // same katakana into the expected text checks that the name alone came through unaltered.
        EXPECT_EQ(mecab->toKana(QStringLiteral("次は、%1です。").arg(said)),
                  QStringLiteral("ツギワ、%1デス。").arg(said));
    }
}

TEST(ReadingsFile, ReadsBackWhatIsWrittenAndADamagedFileIsAFault) {
    // The three rows cover the three sources and the awkward fields: a list of two route numbers,
    // a name with a comma that has to be quoted to stay one field, and empty readings and route
    // lists.
    const std::vector<gtfs::ReadingRow> rows{
        {QStringLiteral("駅前"),
         QStringLiteral("えきまえ"),
         gtfs::ReadingSource::Feed,
         QStringLiteral("えきまえ"),
         {3, 12}},
        {QStringLiteral("中町, 北"), QStringLiteral("なかまち"), gtfs::ReadingSource::User, {}, {}},
        {QStringLiteral("終点"), QString(), gtfs::ReadingSource::Default, {}, {7}},
    };
    // Writing and reading are checked against each other here; the bad files below pin the format
    // itself, with its header and line numbers.
    const gtfs::ReadingsRead back = gtfs::readReadings(gtfs::writeReadings(rows));
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    ASSERT_EQ(back.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(back.rows[i].stopName, rows[i].stopName);
        EXPECT_EQ(back.rows[i].reading, rows[i].reading);
        EXPECT_EQ(back.rows[i].source, rows[i].source);
        EXPECT_EQ(back.rows[i].feedReading, rows[i].feedReading);
        EXPECT_EQ(back.rows[i].routes, rows[i].routes);
    }
    const QByteArray header = "stop_name,reading,source,feed_reading,route_numbers\n";
    struct Case {
        QByteArray bytes;
        QString error;
    };
    const Case cases[] = {
        {"stop,reading\n", QStringLiteral("readings.csv 1 行目: 見出しが")},
        {header + "駅前,えき,someone,,\n", QStringLiteral("readings.csv 2 行目: source「someone」")},
        {header + "駅前,えき,user,,\n駅前,えき,user,,\n",
         QStringLiteral("readings.csv 3 行目: 停留所「駅前」が二度あります")},
        {header + "駅前,えき,user,,1 x\n", QStringLiteral("readings.csv 2 行目: 系統番号「x」")},
        {header + "駅前,\"えき,user\n", QStringLiteral("readings.csv 2 行目: 引用符が閉じていません")},
        {header + "\x82\xA0,x,user,,\n", QStringLiteral("readings.csv に UTF-8 として読めないバイト")},
    };
    for (const Case& c : cases) {
        const gtfs::ReadingsRead r = gtfs::readReadings(c.bytes);
        // The start of the message is compared, so the wording after it may change freely.
        EXPECT_TRUE(r.error.startsWith(c.error)) << r.error.toStdString();
        // One fault empties the whole result. In the repeated-stop case the first row was good,
        // yet it isn't returned either, so a caller can't go on with half the readings.
        EXPECT_TRUE(r.rows.empty());
    }
}

TEST(ReadingsImport, EveryStopSpokenIsListedWithItsSourceAndFiles) {
    QTemporaryDir dir;
    twoRoutes().write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The out folder doesn't exist yet at this point; the import makes it.
    const gtfs::ImportResult r = gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const gtfs::ReadingsRead rr = gtfs::loadReadings(out);
    ASSERT_TRUE(rr.error.isEmpty());
    // Keyed by stop name, so the comparison doesn't depend on the order of the rows. Each value is
    // reading|source|route numbers; 乙 gives おつ|feed|1 2 because both files speak it.
    QMap<QString, QString> got;
    for (const gtfs::ReadingRow& row : rr.rows) {
        QStringList n;
        for (const int k : row.routes) n << QString::number(k);
        got.insert(row.stopName,
                   QStringLiteral("%1|%2|%3").arg(row.reading, gtfs::sourceName(row.source), n.join(QLatin1Char(' '))));
    }
    // 甲 is only the first stop of R1: nothing announces it. 丙 ends R1 and is in its greeting.
    EXPECT_EQ(got, (QMap<QString, QString>{{QStringLiteral("乙"), QStringLiteral("おつ|feed|1 2")},
                                           {QStringLiteral("丙"), QStringLiteral("|default|1")}}));
    // readings.csv keeps the feed's hiragana おつ, while the announcement gets the katakana オツ: the
    // conversion happens when the text is made, not when the reading is stored.
    EXPECT_EQ(tape(out, 2).last(), QStringLiteral("\"次は、終点、オツです。\",1,1"));
}

TEST(ReadingsImport, TheUsersReadingsAreKeptAndSpokenByTheNextImport) {
    QTemporaryDir dir;
    const QString out = feedAndReadings(dir,
                                        "丙,へい,user,,\n"
                                        "乙,きのと,user,おつ,1 2\n"
                                        "戊,ぼ,user,,9\n"         // a stop the feed no longer has
                                        "丁,てい,feed,てい,\n");  // the feed's own: taken from the feed again
    const gtfs::ImportResult r = gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // The user's へい shows up twice, in the greeting that names the terminus and in the last line.
    // 乙 is said as キノト although the feed offers おつ, so a user row wins over the feed.
    EXPECT_EQ(
        tape(out, 1),
        (QStringList{QStringLiteral("\"ご乗車ありがとうございます。このバスは、ヘイゆきです。\",0,0"),
                     QStringLiteral("\"次は、キノトです。\",1,1"), QStringLiteral("\"次は、終点、ヘイです。\",1,1")}));
    const gtfs::ReadingsRead rr = gtfs::loadReadings(out);
    ASSERT_TRUE(rr.error.isEmpty());
    QStringList rows;
    for (const gtfs::ReadingRow& row : rr.rows)
        rows << row.stopName + QLatin1Char('=') + row.reading + QLatin1Char('/') + gtfs::sourceName(row.source);
    // 丁 is gone: its row was marked feed, the feed has no reading for it, and as the first stop of
    // route 2 it isn't announced. 戊 stays although no trip calls there, because its row is the
    // user's. The comparison is of a list, so the order of the rows counts as well.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("丙=へい/user"), QStringLiteral("乙=きのと/user"),
                                 QStringLiteral("戊=ぼ/user")}));
}

// readings.csv edited by hand into what the speech cannot say: kept, warned of, and not said; the
// stop is said as the feed reads it, or by its name.
TEST(ReadingsImport, AHandEditedReadingTheSpeechCannotSayIsKeptButNotSaid) {
    QTemporaryDir dir;
    const QString out = feedAndReadings(dir,
                                        "乙,乙駅,user,おつ,1 2\n"
                                        "丙,へい3,user,,1\n"
                                        "甲,ｺｳ,user,こう,\n");  // half-width: taken as the page takes it
    // An unusable reading in the file is a warning and not an error. A file that can't be parsed,
    // by contrast, stops the import.
    const gtfs::ImportResult r = gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(tape(out, 1), (QStringList{QStringLiteral("\"ご乗車ありがとうございます。このバスは、丙ゆきです。\",0,0"),
                                         QStringLiteral("\"次は、オツです。\",1,1"),
                                         QStringLiteral("\"次は、終点、丙です。\",1,1")}));
    // Other warnings of the import are filtered out. Two remain, for 乙駅 (kanji) and へい3 (a digit);
    // the half-width ｺｳ raises none because it's brought to full width before it's judged.
    const QStringList warned = r.warnings.filter(QStringLiteral("利用者の読み"));
    ASSERT_EQ(warned.size(), 2) << r.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warned[0].contains(QStringLiteral("「乙駅」は使えません"))) << warned[0].toStdString();
    EXPECT_TRUE(warned[0].contains(QStringLiteral("フィードの読み「おつ」で言います"))) << warned[0].toStdString();
    EXPECT_TRUE(warned[1].contains(QStringLiteral("停留所名のままで言います"))) << warned[1].toStdString();
    // What the user wrote stays for them to put right.
    const gtfs::ReadingsRead rr = gtfs::loadReadings(out);
    ASSERT_TRUE(rr.error.isEmpty());
    QMap<QString, QString> rows;
    for (const gtfs::ReadingRow& row : rr.rows)
        rows.insert(row.stopName, row.reading + QLatin1Char('/') + gtfs::sourceName(row.source) + QLatin1Char('/') +
                                      gtfs::spokenName(row));
    // The third field is what is really said. For 乙 the user's 乙駅 fails, so the feed's おつ is used
    // and spoken as オツ; 丙 has no feed reading to fall back on and ends at its own name.
    EXPECT_EQ(rows.value(QStringLiteral("乙")), QStringLiteral("乙駅/user/オツ"));
    EXPECT_EQ(rows.value(QStringLiteral("丙")), QStringLiteral("へい3/user/丙"));
    // 甲 is a first stop, said by no line; its reading is the one in use all the same.
    EXPECT_EQ(gtfs::readingInUse(
                  {QStringLiteral("甲"), QStringLiteral("ｺｳ"), gtfs::ReadingSource::User, QStringLiteral("こう"), {}}),
              QStringLiteral("コウ"));
}

TEST(ReadingCheck, DigitsBracketsAndRouteTagsAreNamedForALook) {
    struct Case {
        QString reading;
        QStringList odd;
    };
    // Nothing is refused here; the odd pieces are only listed. A run of digits is one piece (１２,
    // and #2 with its sign), while each bracket is a piece of its own. The route words ケイユ and 系統
    // are listed after the rest: in 駅前(10系統) the 系統 comes last although it stands before the
    // closing bracket. Kanji such as 駅前 isn't listed.
    const Case cases[] = {
        {QStringLiteral("むろらんえきまえ"), {}},
        {QStringLiteral("ヒガシマチターミナル"), {}},
        {QStringLiteral("エトモ2チョウメ"), {QStringLiteral("2")}},
        {QStringLiteral("えきまえ１２ばん"), {QStringLiteral("１２")}},
        {QStringLiteral("エキマエ(3バンノリバ)"), {QStringLiteral("("), QStringLiteral("3"), QStringLiteral(")")}},
        {QStringLiteral("えきまえ〔A〕"), {QStringLiteral("〔"), QStringLiteral("A"), QStringLiteral("〕")}},
        {QStringLiteral("えきまえ「きた」"), {QStringLiteral("「"), QStringLiteral("」")}},
        {QStringLiteral("ホンチョウ#2"), {QStringLiteral("#2")}},
        {QStringLiteral("ホンチョウケイユ"), {QStringLiteral("ケイユ")}},
        {QStringLiteral("駅前(10系統)"),
         {QStringLiteral("("), QStringLiteral("10"), QStringLiteral(")"), QStringLiteral("系統")}},
    };
    for (const Case& c : cases) EXPECT_EQ(gtfs::readingOddities(c.reading), c.odd) << c.reading.toStdString();
}

TEST(ReadingsImport, ADamagedReadingsFileIsNotWrittenOver) {
    QTemporaryDir dir;
    const QString out = feedAndReadings(dir, "乙,\"きのと\n");
    // The import has to stop before it writes anything: the comparison covers the whole out
    // folder, so a new route file beside the untouched readings.csv would fail the test too.
    const QMap<QString, QByteArray> before = snapshot(out);
    const gtfs::ImportResult r = gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}});
    EXPECT_TRUE(r.error.contains(QStringLiteral("readings.csv 2 行目"))) << r.error.toStdString();
    EXPECT_EQ(snapshot(out), before);
}

TEST(ChangeReading, RewritesTheAnnouncementsThatSpeakTheStopAndNothingElse) {
    QTemporaryDir dir;
    twoRoutes().write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}}).error.isEmpty());
    // A line of route 2 edited by hand is the user's and stays as it is.
    QByteArray two = readFile(QDir(out).filePath(QStringLiteral("2tp.csv")));
    // Replaced as CP932 bytes, the way the file is stored, so that the other rows keep their exact
    // bytes. The new text no longer matches the line the program would make for 乙.
    two.replace(base::cp932::encode(QStringLiteral("次は、終点、オツです。")).bytes,
                base::cp932::encode(QStringLiteral("終点のオツです。")).bytes);
    // Must come before the snapshot below, so that the edited line belongs to the state the change
    // is measured against.
    writeFile(QDir(out).filePath(QStringLiteral("2tp.csv")), two);
    const QMap<QString, QByteArray> before = snapshot(out);

    const gtfs::ReadingChange c = gtfs::changeReading(out, QStringLiteral("乙"), QStringLiteral("きのと"));
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    // 2tp.csv is still rewritten although its 終点 line was edited by hand: its greeting names 乙 as
    // the terminus, and that row was untouched.
    EXPECT_EQ(c.rewritten, (QStringList{QStringLiteral("1tp.csv"), QStringLiteral("2tp.csv")}));
    EXPECT_EQ(tape(out, 1).at(1), QStringLiteral("\"次は、キノトです。\",1,1"));
    EXPECT_EQ(tape(out, 2),
              (QStringList{QStringLiteral("\"ご乗車ありがとうございます。このバスは、キノトゆきです。\",0,0"),
                           QStringLiteral("\"終点のオツです。\",1,1")}));
    // The three files expected to change are checked and then taken out of both snapshots. What is
    // left must be equal, which catches a file that was added or removed as well as one that was
    // altered.
    QMap<QString, QByteArray> after = snapshot(out);
    QMap<QString, QByteArray> rest = before;
    for (const QString& changed :
         {QStringLiteral("1tp.csv"), QStringLiteral("2tp.csv"), QStringLiteral("readings.csv")}) {
        EXPECT_NE(after.value(changed), before.value(changed)) << changed.toStdString();
        after.remove(changed);
        rest.remove(changed);
    }
    EXPECT_EQ(after, rest);

    // An empty reading gives the stop its feed reading back; an unknown stop changes nothing.
    ASSERT_TRUE(gtfs::changeReading(out, QStringLiteral("乙"), QString()).error.isEmpty());
    // Back to オツ, the feed's おつ in katakana: the row kept the feed's reading beside the user's, so
    // no new import is needed to return to it.
    EXPECT_EQ(tape(out, 1).at(1), QStringLiteral("\"次は、オツです。\",1,1"));
    const QMap<QString, QByteArray> now = snapshot(out);
    EXPECT_EQ(gtfs::changeReading(out, QStringLiteral("庚"), QStringLiteral("こう")).error,
              QStringLiteral("readings.csv に停留所「庚」がありません"));
    EXPECT_EQ(snapshot(out), now);
}

// What a user may give as a reading: kana the speech says, kept in one form.
TEST(ReadingCheck, KanaIsTakenInOneFormAndAnythingTheSpeechCannotSayIsRefused) {
    struct Case {
        QString typed, kept, problem;  // problem: the start of the reason, empty when taken
    };
    // Normalizing trims spaces at the ends (the wide one too), widens half-width kana and joins a
    // voiced mark to its kana, but doesn't turn hiragana into katakana. A text that will be
    // refused still comes back from it, with its problem found in the next step. The reason names
    // a run of kanji as one piece (室蘭) but signs one by one. The last case has 61 letters, one
    // over the limit.
    const Case cases[] = {
        {QStringLiteral("むろらんえきまえ"), QStringLiteral("むろらんえきまえ"), {}},
        {QStringLiteral(" ヒガシマチターミナル　"), QStringLiteral("ヒガシマチターミナル"), {}},
        {QStringLiteral("ｶﾞｯｺｳﾏｴ"), QStringLiteral("ガッコウマエ"), {}},     // half-width kana
        {QStringLiteral("ヒ゛ル"), QStringLiteral("ビル"), {}},              // a spacing voiced mark after its kana
        {QStringLiteral("か\u3099んこう"), QStringLiteral("がんこう"), {}},  // a combining one
        {QStringLiteral("ゔぃれっじ"), QStringLiteral("ゔぃれっじ"), {}},
        {QString(), QString(), QStringLiteral("読みが空です")},
        {QStringLiteral("室蘭えき"), QStringLiteral("室蘭えき"), QStringLiteral("「室蘭」は読み上げで言えません")},
        {QStringLiteral("むろ らん"), QStringLiteral("むろ らん"), QStringLiteral("「空白」は読み上げで言えません")},
        {QStringLiteral("えき1ばん"), QStringLiteral("えき1ばん"), QStringLiteral("「1」は")},
        {QStringLiteral("えき,まえ\""), QStringLiteral("えき,まえ\""), QStringLiteral("「,」「\"」は")},
        {QStringLiteral("ヽえき"), QStringLiteral("ヽえき"), QStringLiteral("「ヽ」は")},
        {QString(gtfs::kMaxReadingLength + 1, QChar(0x3042)), QString(gtfs::kMaxReadingLength + 1, QChar(0x3042)),
         QStringLiteral("読みが長すぎます(60 文字まで)")},
    };
    for (const Case& c : cases) {
        const QString kept = gtfs::normalizedReading(c.typed);
        EXPECT_EQ(kept, c.kept) << c.typed.toStdString();
        // Asked of the normalized text and not of what was typed, so half-width kana or a space at
        // either end is no reason to refuse.
        const QString problem = gtfs::readingProblem(kept);
        if (c.problem.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << c.typed.toStdString() << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.startsWith(c.problem)) << c.typed.toStdString() << ": " << problem.toStdString();
    }
    // The other side of the limit: exactly 60 letters are still taken.
    EXPECT_TRUE(gtfs::readingProblem(QString(gtfs::kMaxReadingLength, QChar(0x30A2))).isEmpty());
}

TEST(ChangeReading, AReadingTheSpeechCannotSayChangesNothing) {
    QTemporaryDir dir;
    twoRoutes().write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}}).error.isEmpty());
    const QMap<QString, QByteArray> before = snapshot(out);
    // Kanji, a text that would close the quoted field of its row and begin another row, and Latin
    // letters. The second shows why a reading is checked before it goes into a tape file: its
    // quotes, commas and line ends have a meaning there.
    for (const QString& bad : {QStringLiteral("乙駅"), QStringLiteral("\"おつ\",1,1\r\n\"x"), QStringLiteral("otsu")}) {
        const gtfs::ReadingChange c = gtfs::changeReading(out, QStringLiteral("乙"), bad);
        EXPECT_TRUE(c.error.contains(QStringLiteral("読み上げで言えません"))) << c.error.toStdString();
        EXPECT_TRUE(c.rewritten.isEmpty());
    }
    EXPECT_EQ(snapshot(out), before);
}

// 乙 and 丁 share one reading on one route: a change of one leaves the lines of the other alone,
// the board's rows telling whose line is whose even with a line put in by hand.
TEST(ChangeReading, AnotherStopSaidTheSameWayKeepsItsLines) {
    QTemporaryDir dir;
    MiniFeed f = gtfstest::lineFeed(
        4, {}, {}, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")});
    // With みどり for both, 乙 and 丁 are each said as ミドリ, so the text of a line alone can't tell
    // which stop it belongs to.
    f.files[QStringLiteral("translations.txt")] =
        QStringLiteral("trans_id,lang,translation\n乙,ja-Hrkt,みどり\n丁,ja-Hrkt,みどり\n");
    f.write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}}).error.isEmpty());
    QStringList lines = tape(out, 1);
    // The greeting and one line for each of 乙, 丙 and 丁; the first stop, 甲, has none.
    ASSERT_EQ(lines.size(), 4);
    // Put between the greeting and the line of 乙, so each later line sits one place further down
    // than its stop would suggest. It ends in 0,0 like the greeting, where the lines of stops end
    // in 1,1.
    lines.insert(1, QStringLiteral("\"お立ちの方は、つり革におつかまりください。\",0,0"));
    writeFile(QDir(out).filePath(QStringLiteral("1tp.csv")),
              base::cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).bytes);

    ASSERT_TRUE(gtfs::changeReading(out, QStringLiteral("丁"), QStringLiteral("てい")).error.isEmpty());
    // 丁 is the terminus, so the greeting and the last line change to テイ. The ミドリ line of 乙 and the
    // line put in by hand stay as they were.
    EXPECT_EQ(tape(out, 1),
              (QStringList{QStringLiteral("\"ご乗車ありがとうございます。このバスは、テイゆきです。\",0,0"),
                           QStringLiteral("\"お立ちの方は、つり革におつかまりください。\",0,0"),
                           QStringLiteral("\"次は、ミドリです。\",1,1"), QStringLiteral("\"次は、丙です。\",1,1"),
                           QStringLiteral("\"次は、終点、テイです。\",1,1")}));
    // The empty reading brings back みどり for 丁, so both stops sound alike again before 乙 is
    // changed. This tests the other direction: now the greeting and the last line must keep ミドリ.
    ASSERT_TRUE(gtfs::changeReading(out, QStringLiteral("丁"), QString()).error.isEmpty());
    ASSERT_TRUE(gtfs::changeReading(out, QStringLiteral("乙"), QStringLiteral("おつ")).error.isEmpty());
    EXPECT_EQ(tape(out, 1),
              (QStringList{QStringLiteral("\"ご乗車ありがとうございます。このバスは、ミドリゆきです。\",0,0"),
                           QStringLiteral("\"お立ちの方は、つり革におつかまりください。\",0,0"),
                           QStringLiteral("\"次は、オツです。\",1,1"), QStringLiteral("\"次は、丙です。\",1,1"),
                           QStringLiteral("\"次は、終点、ミドリです。\",1,1")}));
}

TEST(AnnouncementOf, TheFirstLineThatSaysTheStopOrNothing) {
    QTemporaryDir dir;
    twoRoutes().write(dir.filePath(QStringLiteral("feed")));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}}).error.isEmpty());
    std::map<QString, gtfs::ReadingRow> rows;
    for (const gtfs::ReadingRow& r : gtfs::loadReadings(out).rows) rows[r.stopName] = r;
    // Checked before the lookups below, because operator[] on a map would quietly add an empty row
    // for a missing stop.
    ASSERT_EQ(rows.size(), 2u);
    // 乙 is in files 1 and 2. The answer is the line of file 1; file 2 would have said 次は、終点、オツです。
    EXPECT_EQ(gtfs::announcementOf(out, rows[QStringLiteral("乙")]), QStringLiteral("次は、オツです。"));
    // 丙 ends route 1: its 「次は」 line rather than the greeting that names it first.
    EXPECT_EQ(gtfs::announcementOf(out, rows[QStringLiteral("丙")]), QStringLiteral("次は、終点、丙です。"));
    gtfs::ReadingRow gone = rows[QStringLiteral("乙")];
    // A row may list a file that isn't in the folder; the result is then an empty text, not a
    // failure.
    gone.routes = {9};  // no such file
    EXPECT_EQ(gtfs::announcementOf(out, gone), QString());
    ASSERT_TRUE(gtfs::changeReading(out, QStringLiteral("乙"), QStringLiteral("きのと")).error.isEmpty());
    // The rows are loaded again because the map above still holds the reading from before the
    // change.
    for (const gtfs::ReadingRow& r : gtfs::loadReadings(out).rows)
        if (r.stopName == QStringLiteral("乙")) {
            EXPECT_EQ(gtfs::announcementOf(out, r), QStringLiteral("次は、キノトです。"));
        }
}

#ifdef FB_HAVE_FILE_SIZE_CAP
TEST(ChangeReading, AFailedWriteChangesNoFile) {
    QTemporaryDir dir;
    // A reading of the user's for a long name makes readings.csv larger than any announcement file.
    const QString out = feedAndReadings(dir, QString(200, QChar(0x5C71)).toUtf8() + ",やま,user,,\n");
    ASSERT_TRUE(gtfs::runImport({dir.filePath(QStringLiteral("feed")), out, {}}).error.isEmpty());
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    // The limit lies just above the larger announcement file. キノト is one character, or two bytes
    // in CP932, longer than オツ; file 2 says it twice and grows by 4 bytes, which the 16 spare
    // bytes cover.
    const qint64 cap = std::max(QFileInfo(QDir(out).filePath(QStringLiteral("1tp.csv"))).size(),
                                QFileInfo(QDir(out).filePath(QStringLiteral("2tp.csv"))).size()) +
                       16;
    // The test depends on this: the name of 200 characters takes 600 bytes in UTF-8, which puts
    // readings.csv over the limit. Were it smaller, no write would fail and nothing would be
    // tested.
    ASSERT_GT(QFileInfo(QDir(out).filePath(QStringLiteral("readings.csv"))).size(), cap);
    // The announcement files fit; readings.csv, written last, does not.
    const gtfs::ReadingChange c = fbtest::underFileSizeCap(static_cast<rlim_t>(cap), [&] {
        return gtfs::changeReading(out, QStringLiteral("乙"), QStringLiteral("きのと"));
    });
    EXPECT_TRUE(c.error.contains(QStringLiteral("readings.csv: 書き込めません"))) << c.error.toStdString();
    // By the time readings.csv fails, the new announcement files have fitted under the limit, yet
    // none may be reported or left changed. Otherwise the announcements would say キノト while
    // readings.csv still gave おつ.
    EXPECT_TRUE(c.rewritten.isEmpty());
    EXPECT_EQ(snapshot(dir.path()), before);
}
#endif

}  // namespace

// The page 「読み」 with its controller over a feed folder of the test's own, the speech and the
// dictionary faked: what it lists, an edit in place written into the announcement files, what it
// refuses, 「元に戻す」, 「試聴」, and the readings of a real feed surviving a re-import.

#include "base/Cp932.h"
#include "console/ConsoleWindow.h"
#include "console/ReadingListModel.h"
#include "console/ReadingsController.h"
#include "console/ReadingsPage.h"
#include "console/RoutePage.h"
#include "gtfs/StopNames.h"
#include "library/LibraryImport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <thread>

#include "support/QtPrint.h"
#include "support/TestFiles.h"

namespace fb::console {
namespace {

using fbtest::readFile;

using fbtest::writeFile;

QByteArray tape(const QStringList& lines) {
    return base::cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).bytes;
}

// Every file of a folder with its bytes: what says that nothing was written.
QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readFile(QDir(dir).filePath(name)));
    return files;
}

// The speech as the page sees it: what it was asked to say, and whether it is still saying it.
struct FakeVoice {
    QStringList said;
    int stops = 0;
    bool speaking = false;
    bool available = true;
    ReadingVoice voice() {
        ReadingVoice v;
        v.dictionary = [](const QString& text) {
            return text == QStringLiteral("工業団地") ? QStringLiteral("コウギョウダンチ") : QString();
        };
        v.speak = [this](const QString& text) {
            if (!available) return false;
            said << text;
            speaking = true;
            return true;
        };
        v.stop = [this] {
            ++stops;
            speaking = false;
        };
        v.speaking = [this] { return speaking; };
        return v;
    }
};

class ReadingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("routes/minato"));
        writeFile(folder + QStringLiteral("/readings.csv"),
                  "\xEF\xBB\xBFstop_name,reading,source,feed_reading,route_numbers\r\n"
                  "室蘭駅前,むろらんえきまえ,feed,むろらんえきまえ,3 12\r\n"
                  "東町,ひがしまち,user,とうまち,12\r\n"
                  "工業団地,,default,,12\r\n"
                  "新町,しんまち,feed,しんまち,\r\n");
        writeFile(folder + QStringLiteral("/12tp.csv"),
                  tape({QStringLiteral("\"ご乗車ありがとうございます。このバスは、工業団地ゆきです。\",0,0"),
                        QStringLiteral("\"次は、ムロランエキマエです。\",1,1"),
                        QStringLiteral("\"次は、ヒガシマチです。\",1,1"),
                        QStringLiteral("\"次は、終点、工業団地です。\",1,1")}));
        writeFile(folder + QStringLiteral("/3tp.csv"),
                  tape({QStringLiteral("\"ご乗車ありがとうございます。このバスは、ムロランエキマエゆきです。\",0,0"),
                        QStringLiteral("\"次は、終点、ムロランエキマエです。\",1,1")}));
        window.addPage(page, QStringLiteral("読み"));
        window.show();
        QApplication::setActiveWindow(&window);
        controller =
            std::make_unique<ReadingsController>(*page, dir.filePath(QStringLiteral("routes")), speech.voice());
        refresh();
        list = page->findChild<QTreeView*>(QStringLiteral("readingList"));
        message = page->findChild<QLabel*>(QStringLiteral("readingMessage"));
    }
    void refresh() {
        QSignalSpy shown(controller.get(), &ReadingsController::readingsShown);
        controller->refresh();
        ASSERT_TRUE(shown.wait(5000));
    }
    QString cell(const QString& stop, int column) const {
        const ReadingListModel& m = page->model();
        const int row = m.rowOf(stop);
        return row < 0 ? QStringLiteral("(none)") : m.data(m.index(row, column), Qt::DisplayRole).toString();
    }
    // Types text into the reading of the stop, in place, and presses Enter.
    void typeReading(const QString& stop, const QString& text) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the editor of the last edit
        page->highlightStop(stop);
        page->editHighlighted();
        auto* editor = list->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the delegate commits on the next turn of the loop
    }
    // The change is written off the UI thread; the list shows it once the feed is read again.
    void waitForRewrite() {
        QSignalSpy shown(controller.get(), &ReadingsController::readingsShown);
        ASSERT_TRUE(shown.wait(5000));
    }
    QString tapeText(int number) const {
        return base::cp932::decode(readFile(QStringLiteral("%1/%2tp.csv").arg(folder).arg(number)));
    }

    QTemporaryDir dir;
    QString folder;
    FakeVoice speech;
    ConsoleWindow window;
    ReadingsPage* page = new ReadingsPage;
    std::unique_ptr<ReadingsController> controller;
    QTreeView* list = nullptr;
    QLabel* message = nullptr;
};

TEST_F(ReadingsPageTest, EveryStopWithTheReadingInUseWhereItComesFromAndItsRoutes) {
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("readingFeed"))->currentText(), QStringLiteral("minato"));
    EXPECT_EQ(page->model().rowCount(), 4);
    struct Row {
        QString stop, reading, origin, routes;
    };
    const Row rows[] = {
        {QStringLiteral("工業団地"), QStringLiteral("コウギョウダンチ"), QStringLiteral("MeCab"), QStringLiteral("12")},
        {QStringLiteral("新町"), QStringLiteral("しんまち"), QStringLiteral("フィード"), QStringLiteral("なし")},
        {QStringLiteral("東町"), QStringLiteral("ひがしまち"), QStringLiteral("利用者"), QStringLiteral("12")},
        {QStringLiteral("室蘭駅前"), QStringLiteral("むろらんえきまえ"), QStringLiteral("フィード"),
         QStringLiteral("3 12")},
    };
    for (int r = 0; r < 4; ++r) {
        const Row& row = rows[r];
        EXPECT_EQ(page->model().rowOf(row.stop), r) << row.stop.toStdString();  // in the order of the readings
        EXPECT_EQ(cell(row.stop, ReadingListModel::Reading), row.reading);
        EXPECT_EQ(cell(row.stop, ReadingListModel::Origin), row.origin);
        EXPECT_EQ(cell(row.stop, ReadingListModel::Routes), row.routes);
    }
    // The filter takes the keyboard on Ctrl+F and finds a reading in either script.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    auto* filter = page->findChild<QLineEdit*>(QStringLiteral("readingFilter"));
    EXPECT_TRUE(filter->hasFocus());
    filter->setText(QStringLiteral("マチ"));
    EXPECT_EQ(page->model().rowCount(), 2);
    ASSERT_NE(page->highlightedStop(), nullptr);
    EXPECT_EQ(page->highlightedStop()->row.stopName, QStringLiteral("新町"));
    QTest::keyClick(filter, Qt::Key_Down);
    EXPECT_EQ(page->highlightedStop()->row.stopName, QStringLiteral("東町"));
    EXPECT_TRUE(filter->hasFocus());
    // Enter opens the highlighted reading for editing, filled with the reading in use.
    QTest::keyClick(filter, Qt::Key_Return);
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), QStringLiteral("ひがしまち"));
}

TEST_F(ReadingsPageTest, TheFilterFindsEnglishNamesAndRomajiAndSaysWhenItFindsNothing) {
    writeFile(folder + QStringLiteral("/names.csv"),
              gtfs::writeStopNames(
                  {{QStringLiteral("室蘭駅前"), QStringLiteral("Muroran Sta."), stops::NameSource::Made, {}, {}, {}},
                   {QStringLiteral("工業団地"), QStringLiteral("Kogyo Danchi"), stops::NameSource::Feed, {}, {}, {}}}));
    refresh();
    auto* filter = page->findChild<QLineEdit*>(QStringLiteral("readingFilter"));
    auto* none = page->findChild<QLabel*>(QStringLiteral("readingFilterEmpty"));
    ASSERT_NE(none, nullptr);
    const struct {
        const char* typed;
        const char* stop;
    } cases[] = {
        {"muroran sta", "室蘭駅前"},  // the English name
        {"Muroran Eki", "室蘭駅前"},  // the romaji of the reading
        {"higashimachi", "東町"},     // of the user's reading
        {"kogyo", "工業団地"},        // the English of a stop read by the dictionary
        {"shinmachi", "新町"},
    };
    for (const auto& c : cases) {
        filter->setText(QString::fromUtf8(c.typed));
        ASSERT_EQ(page->model().rowCount(), 1) << c.typed;
        ASSERT_NE(page->highlightedStop(), nullptr) << c.typed;
        EXPECT_EQ(page->highlightedStop()->row.stopName, QString::fromUtf8(c.stop)) << c.typed;
        EXPECT_FALSE(none->isVisible());
    }
    filter->setText(QStringLiteral("muroran"));
    const ReadingListModel& m = page->model();
    EXPECT_EQ(m.data(m.index(m.rowOf(QStringLiteral("室蘭駅前")), ReadingListModel::Stop), Qt::ToolTipRole).toString(),
              QStringLiteral("英語名: Muroran Sta."));
    filter->setText(QStringLiteral("obihiro"));
    EXPECT_EQ(page->model().rowCount(), 0);
    EXPECT_TRUE(none->isVisible());
    EXPECT_TRUE(none->text().contains(QStringLiteral("「obihiro」に合う停留所はありません")))
        << none->text().toStdString();
}

TEST_F(ReadingsPageTest, AReadingEditedInPlaceRewritesItsAnnouncementsAndShowsAsTheUsers) {
    controller->boardRoute = [this] { return BoardRoute{folder, 12}; };
    QSignalSpy changed(controller.get(), &ReadingsController::readingChanged);
    typeReading(QStringLiteral("室蘭駅前"), QStringLiteral("むろらん"));
    waitForRewrite();
    EXPECT_TRUE(tapeText(12).contains(QStringLiteral("\"次は、ムロランです。\",1,1")));
    EXPECT_TRUE(tapeText(3).contains(QStringLiteral("このバスは、ムロランゆきです。")));
    EXPECT_TRUE(tapeText(3).contains(QStringLiteral("次は、終点、ムロランです。")));
    EXPECT_EQ(cell(QStringLiteral("室蘭駅前"), ReadingListModel::Reading), QStringLiteral("むろらん"));
    EXPECT_EQ(cell(QStringLiteral("室蘭駅前"), ReadingListModel::Origin), QStringLiteral("利用者"));
    EXPECT_EQ(page->highlightedStop()->row.stopName, QStringLiteral("室蘭駅前"));  // still where it was
    ASSERT_EQ(changed.size(), 1);
    // The board's route 12 is one of them: its tape takes it at the next route setting.
    EXPECT_TRUE(message->text().contains(QStringLiteral("放送用データ 2 ファイル"))) << message->text().toStdString();
    EXPECT_TRUE(
        message->text().contains(QStringLiteral("いま設定している系統 12 の放送は、次に系統を設定したときから")))
        << message->text().toStdString();

    // A stop said by no file: its reading changes, nothing else; no word about the board.
    typeReading(QStringLiteral("新町"), QStringLiteral("ｼﾝﾏﾁ"));
    waitForRewrite();
    EXPECT_EQ(cell(QStringLiteral("新町"), ReadingListModel::Reading), QStringLiteral("シンマチ"));
    EXPECT_TRUE(message->text().contains(QStringLiteral("書き直す放送用データはありませんでした")))
        << message->text().toStdString();
    EXPECT_FALSE(message->text().contains(QStringLiteral("系統 12")));
}

TEST_F(ReadingsPageTest, WhatTheSpeechCannotSayIsRefusedWithItsReasonAndNothingIsWritten) {
    const QMap<QString, QByteArray> before = snapshot(folder);
    struct Case {
        QString typed, said;
    };
    const Case cases[] = {
        {QStringLiteral("室蘭えき"), QStringLiteral("「室蘭駅前」の読みを直せません: 「室蘭」は読み上げで言えません")},
        {QStringLiteral("muroran"), QStringLiteral("「muroran」は読み上げで言えません")},
        {QStringLiteral("　"),
         QStringLiteral("「室蘭駅前」の読みを空にはできません。フィードの読みに戻すには「元に戻す」")},
    };
    for (const Case& c : cases) {
        typeReading(QStringLiteral("室蘭駅前"), c.typed);
        EXPECT_TRUE(message->text().contains(c.said)) << message->text().toStdString();
        EXPECT_FALSE(controller->changeRunning());
        // The Enter that ended the edit does not open it again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(list->findChild<QLineEdit*>(), nullptr);
    }
    // The reading as it is: nothing to do.
    typeReading(QStringLiteral("室蘭駅前"), QStringLiteral("むろらんえきまえ"));
    EXPECT_FALSE(controller->changeRunning());
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_EQ(cell(QStringLiteral("室蘭駅前"), ReadingListModel::Origin), QStringLiteral("フィード"));
}

TEST_F(ReadingsPageTest, RevertGivesTheStopTheFeedsReadingBack) {
    auto* revert = page->findChild<QPushButton*>(QStringLiteral("readingRevert"));
    page->highlightStop(QStringLiteral("室蘭駅前"));
    EXPECT_FALSE(revert->isEnabled());  // the feed's already
    page->highlightStop(QStringLiteral("東町"));
    ASSERT_TRUE(revert->isEnabled());
    QTest::mouseClick(revert, Qt::LeftButton);
    EXPECT_FALSE(revert->isEnabled());  // while the files are written
    waitForRewrite();
    EXPECT_TRUE(tapeText(12).contains(QStringLiteral("\"次は、トウマチです。\",1,1")));
    EXPECT_EQ(cell(QStringLiteral("東町"), ReadingListModel::Reading), QStringLiteral("とうまち"));
    EXPECT_EQ(cell(QStringLiteral("東町"), ReadingListModel::Origin), QStringLiteral("フィード"));
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("「東町」をフィードの読み「とうまち」に戻しました。")))
        << message->text().toStdString();
    EXPECT_FALSE(revert->isEnabled());
}

TEST_F(ReadingsPageTest, ListeningSaysTheAnnouncementOfTheStopAndASecondPressStopsIt) {
    auto* listen = page->findChild<QPushButton*>(QStringLiteral("readingListen"));
    page->highlightStop(QStringLiteral("東町"));
    QTest::mouseClick(listen, Qt::LeftButton);
    EXPECT_EQ(speech.said, QStringList{QStringLiteral("次は、ヒガシマチです。")});
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);  // the same, from the keyboard: it stops
    EXPECT_EQ(speech.said.size(), 1);
    EXPECT_FALSE(speech.speaking);

    // The dictionary's stop is said as its name, as the tape says it; a stop no file says gets
    // the plain announcement of its reading.
    page->highlightStop(QStringLiteral("工業団地"));
    QTest::mouseClick(listen, Qt::LeftButton);
    page->highlightStop(QStringLiteral("新町"));
    speech.speaking = false;  // said to its end
    QTest::mouseClick(listen, Qt::LeftButton);
    EXPECT_EQ(speech.said,
              (QStringList{QStringLiteral("次は、ヒガシマチです。"), QStringLiteral("次は、終点、工業団地です。"),
                           QStringLiteral("次は、シンマチです。")}));

    speech.available = false;
    speech.speaking = false;
    QTest::mouseClick(listen, Qt::LeftButton);
    EXPECT_EQ(message->text(), QStringLiteral("音声合成が使えないため、試聴できません。"));
}

TEST_F(ReadingsPageTest, NoReadingChangesWhileAnImportMayReplaceTheFolder) {
    const QMap<QString, QByteArray> before = snapshot(folder);
    controller->setImportRunning(true);
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("readingHint"))
                    ->text()
                    .contains(QStringLiteral("読み込んでいるあいだは")));
    page->highlightStop(QStringLiteral("東町"));
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("readingRevert"))->isEnabled());
    page->editHighlighted();
    EXPECT_EQ(list->findChild<QLineEdit*>(), nullptr);
    EXPECT_TRUE(message->text().contains(QStringLiteral("読み込んでいるあいだは")));
    controller->revertReading(QStringLiteral("東町"));
    EXPECT_FALSE(controller->changeRunning());
    EXPECT_EQ(snapshot(folder), before);
    controller->setImportRunning(false);
    typeReading(QStringLiteral("東町"), QStringLiteral("ひがしちょう"));
    waitForRewrite();
    EXPECT_EQ(cell(QStringLiteral("東町"), ReadingListModel::Reading), QStringLiteral("ひがしちょう"));
}

TEST_F(ReadingsPageTest, TheEmptyLibraryMessageGoesOnceAFeedIsThere) {
    const QString away = dir.filePath(QStringLiteral("away"));
    ASSERT_TRUE(QDir().rename(folder, away));
    refresh();
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("路線ライブラリーにフィードがありません")))
        << message->text().toStdString();
    ASSERT_TRUE(QDir().rename(away, folder));
    refresh();
    EXPECT_EQ(page->model().rowCount(), 4);
    EXPECT_TRUE(message->text().isEmpty()) << message->text().toStdString();
}

TEST_F(ReadingsPageTest, F2OpensTheReadingFromTheFilterAndFromAnyColumn) {
    auto* filter = page->findChild<QLineEdit*>(QStringLiteral("readingFilter"));
    page->focusFilter();
    page->highlightStop(QStringLiteral("東町"));
    QTest::keyClick(filter, Qt::Key_F2);
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("ひがしまち"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(list->findChild<QLineEdit*>(), nullptr);
    // The stop's name column current, as a click on the name leaves it.
    const int row = page->model().rowOf(QStringLiteral("室蘭駅前"));
    list->setFocus();
    list->setCurrentIndex(page->model().index(row, ReadingListModel::Stop));
    QTest::keyClick(list, Qt::Key_F2);
    editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("むろらんえきまえ"));
}

// A reading worth a look is marked with why: one edited by hand into kanji (and so not said; the
// stop is heard as the feed reads it) and names whose reading keeps digits, brackets or route tags.
TEST_F(ReadingsPageTest, ReadingsWorthALookAreMarkedAndAHandEditedKanjiReadingIsNotSaid) {
    writeFile(folder + QStringLiteral("/readings.csv"),
              "\xEF\xBB\xBFstop_name,reading,source,feed_reading,route_numbers\r\n"
              "室蘭駅前,室蘭駅前,user,むろらんえきまえ,3 12\r\n"
              "東町,ひがしまち,user,とうまち,12\r\n"
              "中央3丁目(北),,default,,\r\n"
              "新町,しんまち,feed,しんまち,\r\n");
    refresh();
    const ReadingListModel& m = page->model();
    const auto look = [&](const QString& stop) { return m.stopAt(m.rowOf(stop))->look; };
    EXPECT_TRUE(
        look(QStringLiteral("室蘭駅前")).contains(QStringLiteral("readings.csv の読み「室蘭駅前」は使えません")))
        << look(QStringLiteral("室蘭駅前")).toStdString();
    EXPECT_TRUE(
        look(QStringLiteral("室蘭駅前")).contains(QStringLiteral("フィードの読み「むろらんえきまえ」で言います")));
    EXPECT_TRUE(look(QStringLiteral("中央3丁目(北)")).contains(QStringLiteral("「3」「(」「)」")))
        << look(QStringLiteral("中央3丁目(北)")).toStdString();
    EXPECT_TRUE(look(QStringLiteral("東町")).isEmpty());
    EXPECT_TRUE(look(QStringLiteral("新町")).isEmpty());
    // Shown as it is said, still the user's (so 「元に戻す」 puts it right), marked with its reason.
    EXPECT_EQ(cell(QStringLiteral("室蘭駅前"), ReadingListModel::Reading), QStringLiteral("むろらんえきまえ"));
    EXPECT_EQ(cell(QStringLiteral("室蘭駅前"), ReadingListModel::Origin), QStringLiteral("利用者"));
    const QModelIndex at = m.index(m.rowOf(QStringLiteral("室蘭駅前")), ReadingListModel::Reading);
    EXPECT_EQ(m.data(at, Qt::ToolTipRole).toString(), look(QStringLiteral("室蘭駅前")));
    EXPECT_FALSE(m.data(at, Qt::DecorationRole).isNull());
    EXPECT_TRUE(
        m.data(m.index(m.rowOf(QStringLiteral("新町")), ReadingListModel::Reading), Qt::DecorationRole).isNull());
    auto* flags = page->findChild<QLabel*>(QStringLiteral("readingFlags"));
    EXPECT_FALSE(flags->isHidden());
    EXPECT_TRUE(flags->text().contains(QStringLiteral("2 あります"))) << flags->text().toStdString();
    // The filter finds the stop by what the file holds too.
    page->findChild<QLineEdit*>(QStringLiteral("readingFilter"))->setText(QStringLiteral("室蘭駅前"));
    EXPECT_EQ(m.rowCount(), 1);
    page->findChild<QLineEdit*>(QStringLiteral("readingFilter"))->clear();
    // Heard as the announcements say it, never the kanji as written.
    page->highlightStop(QStringLiteral("室蘭駅前"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("readingListen")), Qt::LeftButton);
    EXPECT_EQ(speech.said, QStringList{QStringLiteral("次は、終点、ムロランエキマエです。")});
    // Fixed in the page, the mark goes.
    typeReading(QStringLiteral("室蘭駅前"), QStringLiteral("むろらん"));
    waitForRewrite();
    EXPECT_TRUE(tapeText(12).contains(QStringLiteral("\"次は、ムロランです。\",1,1")));
    EXPECT_TRUE(look(QStringLiteral("室蘭駅前")).isEmpty());
    EXPECT_TRUE(flags->text().contains(QStringLiteral("1 あります"))) << flags->text().toStdString();
}

TEST_F(ReadingsPageTest, ADamagedReadingsFileIsSaidAndNotWrittenOver) {
    writeFile(folder + QStringLiteral("/readings.csv"), "stop_name,reading\r\n");
    const QMap<QString, QByteArray> before = snapshot(folder);
    refresh();
    EXPECT_EQ(page->model().rowCount(), 0);
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("readings.csv 1 行目"))) << message->text().toStdString();
    EXPECT_EQ(snapshot(folder), before);
    // Put right by hand: the list is back and the fault is no longer said above it.
    writeFile(folder + QStringLiteral("/readings.csv"),
              "stop_name,reading,source,feed_reading,route_numbers\r\n新町,しんまち,feed,しんまち,\r\n");
    refresh();
    EXPECT_EQ(page->model().rowCount(), 1);
    EXPECT_TRUE(message->text().isEmpty()) << message->text().toStdString();
}

// The real feed through the library's own import: a reading the user set is spoken again after
// the feed is imported anew, and the page shows it as the user's.
TEST(ReadingsReimport, TheUsersReadingSurvivesAReimportOfTheRealFeed) {
    const QString feed = QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus");
    if (!QFileInfo::exists(feed)) GTEST_SKIP() << "no shared feed";
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("routes"));
    const auto import = [&] {
        std::atomic<bool> cancel{false};
        return library::importIntoLibrary(feed, root, {}, cancel);
    };
    const library::ImportOutcome first = import();
    ASSERT_TRUE(first.ok) << first.message.toStdString();

    FakeVoice speech;
    ReadingsPage page;
    ReadingsController controller(page, root, speech.voice());
    {
        QSignalSpy s(&controller, &ReadingsController::readingsShown);
        controller.refresh();
        ASSERT_TRUE(s.wait(5000));
    }
    const library::StopReading* stop = page.model().readings()->find(QStringLiteral("市役所前"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(originText(stop->origin), QStringLiteral("フィード"));
    ASSERT_FALSE(stop->row.routes.isEmpty());
    const int route = stop->row.routes.front();
    {
        QSignalSpy s(&controller, &ReadingsController::readingsShown);
        controller.changeReading(QStringLiteral("市役所前"), QStringLiteral("しやくしょ"));
        ASSERT_TRUE(s.wait(5000));
    }
    const library::ImportOutcome again = import();
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    {
        QSignalSpy s(&controller, &ReadingsController::readingsShown);
        controller.refresh();
        ASSERT_TRUE(s.wait(5000));
    }
    stop = page.model().readings()->find(QStringLiteral("市役所前"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(originText(stop->origin), QStringLiteral("利用者"));
    EXPECT_EQ(stop->shown, QStringLiteral("しやくしょ"));
    const QString tapeFile = QStringLiteral("%1/%2tp.csv").arg(first.feedFolder).arg(route);
    EXPECT_TRUE(base::cp932::decode(readFile(tapeFile)).contains(QStringLiteral("次は、シヤクショです。")));
    // 試聴 says it from that file.
    page.highlightStop(QStringLiteral("市役所前"));
    controller.listen(QStringLiteral("市役所前"));
    EXPECT_EQ(speech.said, QStringList{QStringLiteral("次は、シヤクショです。")});
}

}  // namespace
}  // namespace fb::console

// Backlight states: panel picture and caption colours, user pictures and their failures.

#include "views/Backlight.h"

#include "base/Messages.h"
#include "base/Wait.h"
#include "board/BoardWindow.h"
#include "board/PanelPictureFile.h"
#include "panel/ControlPanel.h"
#include "ui/QtColour.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/WindowParts.h"

namespace fb::views {
namespace {

using board::loadPanelPicture;

QColor bgr(base::Colour c) { return ui::toQColor(c); }

// Joins a real board, panel and settings to a Backlight, with a sink that records errors so that a
// test can read them. Each test gets a new set.
class BacklightFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        board.ModelPictures();
    }
    QColor captionColour(int t) const { return fbtest::caption(board, t)->palette().color(QPalette::WindowText); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The size of 300 x 200 and the one flat colour let a test tell from the size or a single
    // pixel that this picture is on the board.
    QImage userPicture() const {
        QImage img(300, 200, QImage::Format_RGB32);
        img.fill(QColor(10, 200, 30));
        return img;
    }

    // The order of the members matters: they are built from the top down, so waits must come
    // before panel, and settings, board, panel and sink before the Backlight that is given them.
    // titles and messages refer into sink and so follow it.
    QTemporaryDir dir;
    settings::SettingsRecord settings;
    board::BoardWindow board;
    base::WaitGate waits;
    panel::ControlPanel panel{waits};
    base::RecordingSink sink;
    views::Backlight backlight{settings, board, panel, sink};
    const QStringList& titles = sink.errorTitles;
    const QStringList& messages = sink.errors;
};

TEST_F(BacklightFixture, BuiltInPanelChangesOnlyTheCaptionColours) {
    const QImage builtIn = board.imgResPicture(0);
    // Caption colours by state, as 0x00BBGGRR; states 1 and 2 share one.
    const base::Colour want[3] = {0x00FFFFFF, 0x00C0FFC0, 0x00C0FFC0};
    for (int i = 0; i < 3; ++i) {
        // The click only has to set the state that panel and backlight report; the test calls
        // apply itself.
        fbtest::button(panel, QStringLiteral("Option4_%1").arg(i))->click();
        EXPECT_EQ(panel.backlightIndex(), i);
        EXPECT_EQ(backlight.pressedState(), i);
        backlight.apply(i);
        EXPECT_EQ(board.picture(), builtIn) << i;
        for (int t = 1; t <= 50; ++t) EXPECT_EQ(captionColour(t), bgr(want[i])) << i << " " << t;
    }
    EXPECT_EQ(captionColour(0), QColor(Qt::white));  // the spare keeps its colour
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BacklightFixture, UserPictureForOneStateOnly) {
    ASSERT_TRUE(userPicture().save(path("on1.bmp")));
    // Both selections are needed: PanelIndividual lets the states differ, and PanelOn1User takes
    // the user's file for state 1.
    settings.select(settings::OptionButton::PanelIndividual);
    settings.select(settings::OptionButton::PanelOn1User);
    settings.PanelImageOn1 = path("on1.bmp");
    settings.TicketNumColorOn1 = 0x000000FF;
    backlight.apply(1);
    EXPECT_EQ(board.picture().size(), QSize(300, 200));
    EXPECT_EQ(board.picture().pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_EQ(captionColour(1), QColor(Qt::red));
    backlight.apply(0);
    EXPECT_EQ(board.picture(), board.imgResPicture(0));
    // State 1 is applied again so that the user's picture is showing when state 2 comes, which
    // must bring its own built-in picture and not leave the user's in place.
    backlight.apply(1);
    backlight.apply(2);
    EXPECT_EQ(board.picture(), board.imgResPicture(2));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BacklightFixture, UserPictureIsDrawnPixelForPixelWhateverItsName) {
    // Qt reads @2x in a file name as a pixel ratio of 2, which would draw these 300 pixels only
    // 150 wide. The point at x 295 has the picture's colour only if that ratio is not applied, and
    // x 305 lies just past the true edge.
    ASSERT_TRUE(userPicture().save(path("panel@2x.png")));
    settings.select(settings::OptionButton::PanelIndividual);
    settings.select(settings::OptionButton::PanelOn1User);
    settings.PanelImageOn1 = path("panel@2x.png");
    backlight.apply(1);
    QImage shot(board.size(), QImage::Format_RGB32);
    board.render(&shot);
    EXPECT_EQ(shot.pixelColor(295, 5), QColor(10, 200, 30));               // near the picture's right edge
    EXPECT_EQ(shot.pixelColor(305, 5), board::BoardWindow::windowGrey());  // the rest of the window
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BacklightFixture, AutoPanelIgnoresTheUserChoices) {
    ASSERT_TRUE(userPicture().save(path("on1.bmp")));
    // PanelIndividual is not selected here, so the file chosen for state 1 has no effect.
    settings.select(settings::OptionButton::PanelOn1User);
    settings.PanelImageOn1 = path("on1.bmp");
    backlight.apply(1);
    EXPECT_EQ(board.picture(), board.imgResPicture(1));
}

TEST_F(BacklightFixture, MissingPictureFileKeepsThePictureSilently) {
    // A picture set by hand shows that the board keeps what it had and does not fall back to the
    // built-in one for state 2.
    QImage before(50, 50, QImage::Format_RGB32);
    before.fill(Qt::blue);
    board.setPicture(before);
    settings.select(settings::OptionButton::PanelIndividual);
    settings.select(settings::OptionButton::PanelOn2User);
    settings.PanelImageOn2 = path("gone.jpg");
    settings.TicketNumColorOn2 = 0x00123456;
    backlight.apply(2);
    EXPECT_EQ(board.picture(), before);
    EXPECT_EQ(captionColour(50), bgr(0x00123456));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BacklightFixture, TextFileNamedJpgGives481AndStillRecolours) {
    QFile f(path("fake.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a picture\n");
    f.close();
    settings.select(settings::OptionButton::PanelIndividual);
    settings.select(settings::OptionButton::PanelOffUser);
    settings.PanelImageOff = path("fake.jpg");
    settings.TicketNumColorOff = 0x0000FF00;
    const QImage before = board.picture();
    // This file exists but cannot be decoded, so unlike a missing one it gives a message. The
    // captions take their new colour in both cases.
    backlight.apply(0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(titles.at(0), QStringLiteral("エラー"));
    EXPECT_EQ(messages.at(0),
              QStringLiteral(
                  "エラーです。\r\n\r\nエラーコード：481　指定した画像の内容が不正です。この部分では扱えません。"));
    EXPECT_EQ(board.picture(), before);
    EXPECT_EQ(captionColour(7), QColor(0, 255, 0));
}

TEST_F(BacklightFixture, LoaderFailureCodes) {
    QImage img;
    // A missing file in a folder that exists gives 53; when the folder itself is missing the code
    // is 76.
    EXPECT_EQ(loadPanelPicture(path("missing.bmp"), img), 53);
    EXPECT_EQ(loadPanelPicture(path("no/such/folder/x.bmp"), img), 76);
    QFile f(path("empty.gif"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(loadPanelPicture(path("empty.gif"), img), 481);
    ASSERT_TRUE(userPicture().save(path("ok.png")));
    EXPECT_EQ(loadPanelPicture(path("ok.png"), img), 0);
    EXPECT_EQ(img.size(), QSize(300, 200));
    EXPECT_FALSE(views::FileExists(QString()));
    // A folder does not count as a file, even though the path exists.
    EXPECT_FALSE(views::FileExists(dir.path()));
    EXPECT_TRUE(views::FileExists(path("ok.png")));
}

// A sound picture too large to hold in memory (a photo of many megapixels, here a JPEG whose
// header says 20000 x 20000) is out of memory, not a file with bad contents.
TEST_F(BacklightFixture, PictureTooLargeToHoldIsOutOfMemoryNotBadContents) {
    // A valid JPEG is made first and only its stated size is changed, so that the failure comes
    // from the size.
    QByteArray jpeg;
    {
        QBuffer buf(&jpeg);
        ASSERT_TRUE(buf.open(QIODevice::WriteOnly));
        ASSERT_TRUE(userPicture().save(&buf, "JPG"));
    }
    // FF C0 opens the baseline frame header: 2 bytes of marker, 2 of length and 1 of precision put
    // the height at offset 5 and the width at 7. 20000 is 0x4E20, written as 4E 20. At 4 bytes a
    // pixel the picture would need 1.6 GB.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int at : {5, 7}) {  // height, then width, big-endian
        jpeg[sof + at] = char(20000 >> 8);
        jpeg[sof + at + 1] = char(20000 & 0xFF);
    }
    QFile f(path("huge.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg);
    f.close();
    QImage img;
    EXPECT_EQ(loadPanelPicture(path("huge.jpg"), img), 7);
    EXPECT_TRUE(img.isNull());
}

TEST(BacklightMessages, CodesAndDetailTexts) {
    // Codes fall into groups that share a detail text. A code outside them, such as 5, gives the
    // common opening and its number with nothing after it.
    const struct {
        int code;
        const char* detail;
    } cases[] = {
        {7, "　内部的なエラーです。ミルテ交通へ報告してください。エラー場所：frmCtl.Option4_Click()"},
        {28, "　内部的なエラーです。ミルテ交通へ報告してください。エラー場所：frmCtl.Option4_Click()"},
        {51, "　内部的なエラーです。ミルテ交通へ報告してください。エラー場所：frmCtl.Option4_Click()"},
        {53, "　画像ファイルが見つからないか、指定している場所が不正です。"},
        {75, "　画像ファイルが見つからないか、指定している場所が不正です。"},
        {76, "　画像ファイルが見つからないか、指定している場所が不正です。"},
        {57, "　デバイスエラーもしくは準備が出来ていません。"},
        {68, "　デバイスエラーもしくは準備が出来ていません。"},
        {481, "　指定した画像の内容が不正です。この部分では扱えません。"},
        {5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(views::backlightErrorText(c.code),
                  QStringLiteral("エラーです。\r\n\r\nエラーコード：%1").arg(c.code) + QString::fromUtf8(c.detail))
            << c.code;
    }
}

}  // namespace
}  // namespace fb::views

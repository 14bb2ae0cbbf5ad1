// The resource-library replacement: CP932 byte functions and the dialogs, answered by the test.

#include "controls/segment/DigitSetDialog.h"
#include "ui/Dialogs.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string_view>

namespace {

namespace ui = fb::ui;
namespace controls = fb::controls;

// Bytes are counted as CP932 stores the text: the last case is 1 + 2 + 2 + 2 + 1 + 2 + 1 = 11,
// with half-width katakana taking one byte each.
TEST(Cp932Bytes, LenBCountsDoubleByteCharactersTwice) {
    const struct {
        const char* text;
        int bytes;
    } cases[] = {
        {"", 0}, {"abc", 3}, {"次は", 4}, {"ｱｲｳ", 3}, {"A市役所ｱ前1", 11},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::LenB_ASCII(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(Cp932Bytes, MidBCutsByBytes) {
    const QString mixed = QString::fromUtf8("A市役所ｱ前1");  // A=1 市=2 役=2 所=2 ｱ=1 前=2 1=1
    // start counts bytes from 1, and 0 is taken as 1. A is byte 1, 市 2-3, 役 4-5, 所 6-7, ｱ 8, 前
    // 9-10 and the digit 11, so (8, 3) gives ｱ前. A count that runs past the end is cut short, and
    // a start past it gives an empty text.
    const struct {
        int start, count;
        const char* expected;
    } cases[] = {
        {1, 1, "A"}, {2, 2, "市"}, {1, 5, "A市役"},         {8, 3, "ｱ前"}, {11, 5, "1"}, {12, 1, ""},
        {40, 2, ""}, {1, 0, ""},   {1, 100, "A市役所ｱ前1"}, {8, 1, "ｱ"},   {0, 1, "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::MidB_ASCII(mixed, c.start, c.count), QString::fromUtf8(c.expected)) << c.start << "," << c.count;
    // A cut through a double-byte character leaves no whole character of it.
    EXPECT_EQ(ui::MidB_ASCII(mixed, 2, 1), QString(QChar(QChar::ReplacementCharacter)));
    // Bytes 2 to 4 are the whole of 市 and the first byte of 役, which becomes one replacement
    // character.
    EXPECT_EQ(ui::MidB_ASCII(mixed, 2, 3), QString::fromUtf8("市") + QChar(QChar::ReplacementCharacter));
}

// The name depends on the machine, so the test checks only what must hold everywhere.
TEST(ResourceLibrary, OsNameIsNeverVista) {
    const QString name = ui::GetOsInfo();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_NE(name, QStringLiteral("Windows Vista"));
}

TEST(ResourceLibrary, FilterPairsBecomeQtFilters) {
    using namespace std::literals;
    // A pair is a description, NUL, its patterns, NUL, and one more NUL ends the list. A
    // description that already shows all its patterns is kept as it is; otherwise they are added
    // in brackets, with spaces for semicolons and *.* turned into *. A description without
    // patterns gives nothing.
    const struct {
        std::u16string_view pairs;
        const char* qt;
    } cases[] = {
        {u"Waveサウンド(*.wav)\0*.wav\0MIDIサウンド(*.mid)\0*.mid\0\0"sv, "Waveサウンド(*.wav);;MIDIサウンド(*.mid)"},
        {u"整理券プラグイン(*.4SP)\0*.4SP\0\0"sv, "整理券プラグイン(*.4SP)"},
        {u"画像\0*.bmp;*.gif\0すべて\0*.*\0\0"sv, "画像 (*.bmp *.gif);;すべて (*)"},
        {u"JPEG画像(*.jpg)\0*.jpg;*.jpeg\0\0"sv, "JPEG画像(*.jpg) (*.jpg *.jpeg)"},
        {u"\0\0"sv, ""},
        {u""sv, ""},
        {u"説明だけ"sv, ""},
    };
    for (const auto& c : cases) {
        // The length is passed because the text holds NULs; without it the conversion would stop
        // at the first one.
        const QString filter = QString::fromUtf16(c.pairs.data(), static_cast<qsizetype>(c.pairs.size()));
        EXPECT_EQ(ui::qtFilterFromPairs(filter), QString::fromUtf8(c.qt)) << c.qt;
    }
}

TEST(ResourceLibrary, FileDialogReturnsTheChosenPathOrEmpty) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("停留所.wav"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    using namespace std::literals;
    const std::u16string_view pairs = u"Waveサウンド(*.wav)\0*.wav\0\0"sv;
    const QString filter = QString::fromUtf16(pairs.data(), static_cast<qsizetype>(pairs.size()));
    QStringList seenFilters;
    QString seenTitle;
    {
        // The lambda runs on the dialog that Qx3FileDlg opens. This block ends before the
        // cancelling answer is installed below, so the two do not overlap.
        ui::ScopedDialogAnswer answer([&](QDialog& dlg) {
            auto& fd = dynamic_cast<QFileDialog&>(dlg);
            seenFilters = fd.nameFilters();
            seenTitle = fd.windowTitle();
            fd.setDirectory(dir.path());
            fd.selectFile(path);
            dlg.accept();
        });
        EXPECT_EQ(ui::Qx3FileDlg(nullptr, 0, filter, QString(), QStringLiteral("サウンドの選択")),
                  QDir::toNativeSeparators(path));
    }
    EXPECT_EQ(seenFilters, QStringList{QStringLiteral("Waveサウンド(*.wav)")});
    EXPECT_EQ(seenTitle, QStringLiteral("サウンドの選択"));
    ui::ScopedDialogAnswer cancel([](QDialog& dlg) { dlg.reject(); });
    EXPECT_EQ(ui::Qx3FileDlg(nullptr, 0, filter, QString(), QStringLiteral("t")), QString());
}

TEST(ResourceLibrary, FolderDialogReturnsTheChosenFolderOrEmpty) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("運賃")));
    const QString sub = dir.filePath(QStringLiteral("運賃"));
    {
        ui::ScopedDialogAnswer answer([&](QDialog& dlg) {
            auto& fd = dynamic_cast<QFileDialog&>(dlg);
            fd.setDirectory(sub);
            dlg.accept();
        });
        EXPECT_EQ(ui::Qx3FolderDlg(nullptr, QStringLiteral("フォルダーを選択してください")),
                  QDir::toNativeSeparators(sub));
    }
    // This answer neither accepts nor rejects; the call must still return, with an empty path.
    ui::ScopedDialogAnswer unanswered([](QDialog&) {});
    EXPECT_EQ(ui::Qx3FolderDlg(nullptr, QStringLiteral("t")), QString());
}

TEST(ResourceLibrary, ColourDialogCarriesSixteenCustomColoursAndKeepsTheSeventeenth) {
    fb::base::CustomColorTable custom{};
    // Entry i is i times 0x00010203, so entry 2 is 0x00020406; up to entry 15 no byte carries into
    // the next.
    for (int i = 0; i < fb::base::kCustomColorCount; ++i)
        custom[static_cast<size_t>(i)] = 0x00010203u * static_cast<unsigned>(i);
    // The dialog is checked for sixteen slots, so this entry has no place in it and must come back
    // unchanged.
    custom[16] = 0x00ABCDEF;
    fb::base::Colour colour = 0x000000FF;  // red in 0x00BBGGRR
    QColor offered;
    QList<QColor> seenCustom;
    {
        ui::ScopedDialogAnswer answer([&](QDialog& dlg) {
            auto& cd = dynamic_cast<QColorDialog&>(dlg);
            offered = cd.currentColor();
            for (int i = 0; i < 16; ++i) seenCustom << QColorDialog::customColor(i);
            // The changed slot and the chosen colour both come back in stored order: 0x11, 0x22,
            // 0x33 as 0x00332211 and 0x10, 0x80, 0xF0 as 0x00F08010.
            QColorDialog::setCustomColor(5, QColor(0x11, 0x22, 0x33));
            cd.setCurrentColor(QColor(0x10, 0x80, 0xF0));
            cd.accept();
        });
        EXPECT_NE(ui::Qx3ChooseColor(nullptr, colour, custom), 0);
    }
    EXPECT_EQ(offered, QColor(255, 0, 0));
    ASSERT_EQ(seenCustom.size(), 16);
    EXPECT_EQ(seenCustom[2], QColor(0x06, 0x04, 0x02));  // 0x00020406 read as BBGGRR
    EXPECT_EQ(colour, 0x00F08010u);
    EXPECT_EQ(custom[5], 0x00332211u);
    EXPECT_EQ(custom[2], 0x00020406u);
    EXPECT_EQ(custom[16], 0x00ABCDEFu);

    const fb::base::CustomColorTable before = custom;
    ui::ScopedDialogAnswer cancel([](QDialog& dlg) {
        // Qt's custom colours are static and keep this white after the dialog is rejected, so the
        // caller's table stays as it was only if it is left unwritten on cancel.
        QColorDialog::setCustomColor(0, Qt::white);
        dynamic_cast<QColorDialog&>(dlg).setCurrentColor(Qt::green);
        dlg.reject();
    });
    EXPECT_EQ(ui::Qx3ChooseColor(nullptr, colour, custom), 0);
    EXPECT_EQ(colour, 0x00F08010u);
    EXPECT_EQ(custom, before);
}

TEST(ResourceLibrary, DateDialogFillsYearMonthDay) {
    ui::DateRecord rec{};
    QDate offered;
    {
        ui::ScopedDialogAnswer answer([&](QDialog& dlg) {
            auto* cal = dlg.findChild<QCalendarWidget*>("calendar");
            ASSERT_NE(cal, nullptr);
            offered = cal->selectedDate();
            cal->setSelectedDate(QDate(2008, 1, 14));
            // Clicking the dialog's own button also proves that the button is connected to
            // acceptance.
            dlg.findChild<QPushButton*>("cmdOK")->click();
        });
        EXPECT_NE(ui::Call_dlg111(nullptr, rec), 0);
    }
    EXPECT_EQ(offered, QDate::currentDate()) << "a zero record offers today";
    EXPECT_EQ(rec.Year, 2008);
    EXPECT_EQ(rec.Month, 1);
    EXPECT_EQ(rec.Day, 14);
    // 14 January 2008 was a Monday, yet DayOfWeek keeps the zero it began with: the dialog fills
    // in the date and leaves this field alone.
    EXPECT_EQ(rec.DayOfWeek, 0);
    EXPECT_EQ(rec.Hour, 0);

    // The record now holds a date, so the dialog must open on that and not on today.
    ui::ScopedDialogAnswer cancel([&](QDialog& dlg) {
        offered = dlg.findChild<QCalendarWidget*>("calendar")->selectedDate();
        dlg.findChild<QCalendarWidget*>("calendar")->setSelectedDate(QDate(2020, 5, 5));
        dlg.findChild<QPushButton*>("cmdCancel")->click();
    });
    EXPECT_EQ(ui::Call_dlg111(nullptr, rec), 0);
    EXPECT_EQ(offered, QDate(2008, 1, 14));
    EXPECT_EQ(rec.Year, 2008);
    EXPECT_EQ(rec.Month, 1);
    EXPECT_EQ(rec.Day, 14);
}

TEST(ResourceLibrary, VersionDialogShowsTheText) {
    QString shown;
    ui::ScopedDialogAnswer answer([&](QDialog& dlg) {
        shown = dlg.findChild<QLabel*>("lblVersion")->text();
        dlg.findChild<QPushButton*>("cmdOK")->click();
    });
    ui::Call_dlg110(nullptr, 1, QStringLiteral("運賃表示器 Ver 4.0.0"));
    EXPECT_EQ(shown, QStringLiteral("運賃表示器 Ver 4.0.0"));
}

TEST(ResourceLibrary, DigitDialogBoundsAndUntouchedOnCancel) {
    // With 4 passed in, accepting brings shift from 9 down to 3 and fill from -1 up to 0, while
    // mode 7 matches no choice and is kept. Cancelling must not correct even these values, so it
    // is tried first, while they are still damaged.
    std::int16_t mode = 7, shift = 9, fill = -1;  // a damaged cell
    {
        ui::ScopedDialogAnswer cancel([](QDialog& dlg) { dlg.reject(); });
        EXPECT_EQ(controls::Call_dlg100(nullptr, 4, mode, shift, fill), 0);
    }
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(shift, 9);
    EXPECT_EQ(fill, -1);
    ui::ScopedDialogAnswer ok([](QDialog& dlg) { dlg.accept(); });
    EXPECT_EQ(controls::Call_dlg100(nullptr, 4, mode, shift, fill), 1);
    EXPECT_EQ(mode, 7) << "no mode chosen keeps the mode";
    EXPECT_EQ(shift, 3);
    EXPECT_EQ(fill, 0);
}

}  // namespace

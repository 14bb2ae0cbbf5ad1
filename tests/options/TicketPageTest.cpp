// Page 5 of the options dialog: choosing, showing and clearing a ticket plug-in, and the date.

#include "options/OptionsDialog.h"

#include "support/WindowFakes.h"
#include "ticket/TicketPlugin.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using namespace fb;
using fbtest::FakeBoard;
using fbtest::FakePanel;

// Drives the ticket page by clicking widgets found by name, then compares what the page shows,
// what the live record holds and what the fake panel received. The fixture gives the file picker a
// prepared answer and catches library dialogs in a hook, so nothing waits on the screen. A choice
// starts at Command1, passes through the picker and ends in the page's lines, notes and path and
// in the panel's company list and preview size. Samples are read from the source tree, and altered
// copies go to a temporary folder.
QString sample(const char* name) { return QStringLiteral(FB_SOURCE_DIR "/data/samples/") + QString::fromLatin1(name); }
const QString kMinato = sample("minato-basic.4SP");    // no barcode, no companies, 180 x 90
const QString kNagisa = sample("nagisa-barcode.4SP");  // barcode, two companies, 220 x 116

// Description and pattern each end in a null character, and one more null closes the list. QString
// comparison counts embedded nulls, so a missing terminator fails the test.
const QString kPluginFilter =
    QStringLiteral("整理券プラグイン(*.4SP)") + QChar(0) + QStringLiteral("*.4SP") + QChar(0) + QChar(0);

// Keeps what the tests need of a dialog after it has closed. Text, icon and buttons are filled for
// a message box alone; for another dialog they stay empty.
struct Shown {
    QString name, title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Members are built in declaration order, and the order matters: the log before the fakes that are
// given it, the record, board and panel before the backlight, and all of these before the dialog.
// The hook also comes before the dialog, so it is in place during construction and is removed only
// after the dialog has gone.
class TicketPage : public ::testing::Test {
protected:
    TicketPage() {
        // A fatal assertion returns from its function and cannot be used in a constructor, hence
        // the non-fatal one.
        EXPECT_TRUE(tmp.isValid());
        // The preview switch is off in a new record. This click turns it on, and
        // live.UseTicketPreview with it, so each test begins with the page open.
        dlg.findChild<QCheckBox*>(QStringLiteral("chkUseSeiriPrev"))->click();
    }

    // Starts from the standard pickers and swaps the file picker alone, so the date dialog still
    // comes up through the library and reaches onDialog.
    options::OptionPickers pickers() {
        options::OptionPickers p = options::OptionPickers::standard();
        // Reads the answer when the button is clicked, not when the pickers are built, so every
        // choice can have its own.
        p.fileDlg = [this](QWidget*, const QString& filter, const QString& title) {
            askedFilter = filter;
            askedTitle = title;
            return answer;
        };
        return p;
    }

    template <class W>
    W* get(const char* name) {
        W* w = dlg.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The answer is set first because the click runs the picker before it returns. An empty path
    // plays a cancelled file dialog.
    void choose(const QString& path) {
        answer = path;
        get<QPushButton>("Command1")->click();
    }

    QStringList lines() {
        QStringList l;
        auto* list = get<QListWidget>("List1");
        for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
        return l;
    }
    QString notes() { return get<QPlainTextEdit>("txtPlginComment")->toPlainText(); }
    QString path() { return get<QLineEdit>("txtSeiriPlgDir")->text(); }
    QStringList companies() {
        QStringList l;
        for (int i = 0; i < panel.companies.count(); ++i) l << panel.companies.itemText(i);
        return l;
    }

    // A copy of a sample with one line changed.
    QString variant(const QString& from, const QByteArray& line, const QByteArray& replacement) {
        QFile in(from);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // Without this check, a sample that no longer has the line would give an unaltered copy,
        // and the test would prove nothing.
        EXPECT_TRUE(bytes.contains(line));
        bytes.replace(line, replacement);
        // The counter gives each copy its own name, variant1.4SP, then variant2.4SP, so a later
        // copy does not overwrite one still in use.
        const QString to = tmp.filePath(QStringLiteral("variant%1.4SP").arg(++variants));
        QFile out(to);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return to;
    }

    QTemporaryDir tmp;
    int variants = 0;
    QString answer, askedFilter, askedTitle;
    // Every library dialog and message box lands here instead of on the screen.
    std::vector<Shown> shown;
    // Cancels by default. The hook looks this up again for each dialog, so a test can assign a new
    // answer between two clicks.
    std::function<void(QDialog&)> onDialog = [](QDialog& d) { d.reject(); };
    // The record is taken before the answer is given, so it is there even when the answering
    // function returns early on a failed assertion.
    ui::ScopedDialogAnswer library{[this](QDialog& d) {
        Shown s{d.objectName(), d.windowTitle(), {}, QMessageBox::NoIcon, {}};
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            s.text = box->text();
            s.icon = box->icon();
            s.buttons = box->standardButtons();
        }
        shown.push_back(s);
        onDialog(d);
    }};

    QStringList log;
    FakeBoard board{log};
    FakePanel panel{log};
    settings::SettingsRecord live;
    fb::base::RecordingSink dlgErrors;
    fb::views::Backlight dlgLight{live, board, panel, dlgErrors};
    options::OptionsDialog dlg{live, board, panel, dlgLight, nullptr, pickers()};
};

TEST_F(TicketPage, ChoosingASamplePluginFillsThePageAndThePanel) {
    struct Case {
        QString file;
        QStringList lines;
        QStringList companies;
        QSize preview;
    };
    // Minato comes first, so its missing companies are checked on an untouched panel. Nagisa then
    // has to replace six lines by ten: its four barcode details stand between the barcode line and
    // the company line.
    const Case cases[] = {
        {kMinato,
         {QStringLiteral("日付の印字 ---> 可能"), QStringLiteral("時刻の印字 ---> 不可"),
          QStringLiteral("系統番号の印字 ---> 可能"), QStringLiteral("停名の印字 ---> 可能"),
          QStringLiteral("バーコード印字 ---> 不可"), QStringLiteral("社名切り替え:---> 不可")},
         {},
         QSize(180, 90)},
        {kNagisa,
         {QStringLiteral("日付の印字 ---> 可能"), QStringLiteral("時刻の印字 ---> 可能"),
          QStringLiteral("系統番号の印字 ---> 可能"), QStringLiteral("停名の印字 ---> 可能"),
          QStringLiteral("バーコード印字 ---> 可能"), QStringLiteral("バーコード本数 ---> 1"),
          QStringLiteral("バーコード系統方式 ---> 連番式"), QStringLiteral("設定可能な系統範囲 ---> 1 ～ 999"),
          QStringLiteral("停留所認識範囲 ---> 1 ～ 301"), QStringLiteral("社名切り替え:---> 可能")},
         {QStringLiteral("なぎさ交通"), QStringLiteral("なぎさ観光バス")},
         QSize(220, 116)},
    };
    for (const Case& c : cases) {
        choose(c.file);
        EXPECT_EQ(askedFilter, kPluginFilter);
        EXPECT_EQ(askedTitle, QStringLiteral("プラグインの選択"));
        EXPECT_EQ(lines(), c.lines) << qPrintable(c.file);
        // The expected notes are read from the same file. The question mark stands in for a failed
        // read, so that a failure cannot match an empty page.
        EXPECT_EQ(notes(), ticket::pluginNotes(c.file).value_or(QStringLiteral("?"))) << qPrintable(c.file);
        EXPECT_FALSE(notes().isEmpty());
        EXPECT_EQ(path(), c.file);
        EXPECT_EQ(live.TicketPluginPath, c.file);
        EXPECT_EQ(companies(), c.companies) << qPrintable(c.file);
        EXPECT_EQ(panel.companies.currentIndex(), -1) << "no name is chosen until the operator picks one";
        EXPECT_EQ(panel.previewSize, c.preview) << qPrintable(c.file);
    }
    EXPECT_TRUE(shown.empty()) << "a good plug-in brings no message";
}

TEST_F(TicketPage, EachChosenPluginReplacesTheCompanyList) {
    choose(kNagisa);
    choose(kNagisa);
    EXPECT_EQ(companies().size(), 2) << "chosen twice, listed once";
    choose(kMinato);
    EXPECT_TRUE(companies().isEmpty()) << "no companies: the list ends empty";
    EXPECT_EQ(lines().last(), QStringLiteral("社名切り替え:---> 不可"));
    choose(kNagisa);
    EXPECT_EQ(companies(), (QStringList{QStringLiteral("なぎさ交通"), QStringLiteral("なぎさ観光バス")}));
}

TEST_F(TicketPage, AFileThatIsNoPluginGetsTheMessageAndChangesNothing) {
    const QString garbage = tmp.filePath(QStringLiteral("garbage.4SP"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MZ\x90\x00 not a plug-in at all");
    }
    // Only the format number differs from a good sample, so this case shows that the number itself
    // is checked and not just the general shape of the file.
    const QString broken = variant(kMinato, "Format=1", "Format=7");
    // A good plug-in goes in first, because on an empty page a refusal that changes nothing looks
    // the same as one that clears everything.
    choose(kNagisa);
    const QStringList linesBefore = lines();
    const QString notesBefore = notes();

    for (const QString& bad : {garbage, broken, tmp.filePath(QStringLiteral("gone.4SP"))}) {
        // The list of shown dialogs grows through the whole test, so it is emptied to count the
        // messages of this file alone.
        shown.clear();
        choose(bad);
        ASSERT_EQ(shown.size(), 1u) << qPrintable(bad);
        EXPECT_EQ(shown[0].title, QStringLiteral("プラグインロードエラー"));
        EXPECT_EQ(shown[0].text, QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"));
        EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
        EXPECT_EQ(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(path(), kNagisa) << qPrintable(bad);
        EXPECT_EQ(live.TicketPluginPath, kNagisa);
        EXPECT_EQ(lines(), linesBefore);
        EXPECT_EQ(notes(), notesBefore);
        // The plug-in still named on the page keeps its company names and its size.
        EXPECT_EQ(companies().size(), 2);
        EXPECT_EQ(panel.previewSize, QSize(220, 116));
    }
}

TEST_F(TicketPage, ACancelledChoiceChangesNothing) {
    choose(kNagisa);
    choose(QString());
    EXPECT_EQ(path(), kNagisa);
    EXPECT_EQ(lines().size(), 10);
    EXPECT_EQ(companies().size(), 2);
    EXPECT_TRUE(shown.empty());
}

TEST_F(TicketPage, ClearingEmptiesThePageButKeepsThePanel) {
    choose(kNagisa);
    get<QPushButton>("Command11")->click();
    EXPECT_TRUE(path().isEmpty());
    EXPECT_TRUE(live.TicketPluginPath.isEmpty());
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(notes().isEmpty());
    // Clearing reaches the page and the stored path. The panel goes on holding what the last
    // plug-in gave it, two names and 220 by 116.
    EXPECT_EQ(companies().size(), 2);
    EXPECT_EQ(panel.previewSize, QSize(220, 116));
}

// The date settings stay open whatever the plug-in prints: the frame's caption tells when they
// matter, and a mode chosen now still holds when a plug-in that prints dates is chosen later.
TEST_F(TicketPage, TheDateFrameFollowsOnlyTheSwitch) {
    auto* frame7 = get<QGroupBox>("Frame7");
    EXPECT_TRUE(frame7->isEnabled());
    choose(variant(kMinato, "Date=1", "Date=0"));
    EXPECT_EQ(lines().first(), QStringLiteral("日付の印字 ---> 不可"));
    EXPECT_FALSE(frame7->isHidden());
    EXPECT_TRUE(frame7->isEnabled());
    // The number at the end of the button's name is the mode that it stores, here 2.
    get<QRadioButton>("Option4_2")->click();
    EXPECT_EQ(live.ticketDateMode(), 2);

    auto* use = get<QCheckBox>("chkUseSeiriPrev");
    use->click();
    EXPECT_FALSE(frame7->isEnabled());
    use->click();
    EXPECT_TRUE(frame7->isEnabled());

    // Loaded from the settings with such a plug-in, too.
    FakePanel otherPanel{log};
    fb::base::RecordingSink nextErrors;
    fb::views::Backlight nextLight{live, board, otherPanel, nextErrors};
    options::OptionsDialog next{live, board, otherPanel, nextLight, nullptr, pickers()};
    settings::SettingsRecord s;
    s.UseTicketPreview = 1;
    s.TicketPluginPath = variant(kNagisa, "Date=1", "Date=0");
    next.SetOptionInfo(s);
    // Ten lines as for the unaltered sample, since a printing that is not possible keeps its line.
    // The assertion is fatal because with no plug-in loaded the next check would say nothing about
    // it.
    ASSERT_EQ(next.findChild<QListWidget*>(QStringLiteral("List1"))->count(), 10);
    EXPECT_TRUE(next.findChild<QGroupBox*>(QStringLiteral("Frame7"))->isEnabled());
}

TEST_F(TicketPage, TheSwitchShowsAndHidesBothFramesAndKeepsThePath) {
    choose(kMinato);
    auto* use = get<QCheckBox>("chkUseSeiriPrev");
    use->click();
    for (const char* f : {"Frame10", "Frame7"}) {
        // isHidden asks for the frame's own flag. isVisible would be false in either position of
        // the switch, because the dialog is never shown in this test.
        EXPECT_TRUE(get<QGroupBox>(f)->isHidden()) << f;
        EXPECT_FALSE(get<QGroupBox>(f)->isEnabled()) << f;
    }
    EXPECT_EQ(live.UseTicketPreview, 0);
    EXPECT_EQ(live.TicketPluginPath, kMinato);
    use->click();
    for (const char* f : {"Frame10", "Frame7"}) {
        EXPECT_FALSE(get<QGroupBox>(f)->isHidden()) << f;
        EXPECT_TRUE(get<QGroupBox>(f)->isEnabled()) << f;
    }
    EXPECT_EQ(live.UseTicketPreview, 1);
}

TEST_F(TicketPage, TheFixedDateComesFromTheDateDialog) {
    QDate offered;
    // Runs while the date dialog is open, so it can read the date on offer before it picks another
    // one and accepts.
    onDialog = [&](QDialog& d) {
        auto* cal = d.findChild<QCalendarWidget*>();
        ASSERT_NE(cal, nullptr);
        offered = cal->selectedDate();
        cal->setSelectedDate(QDate(2009, 3, 5));
        d.accept();
    };
    get<QPushButton>("Command7")->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, QStringLiteral("dlg111"));
    EXPECT_EQ(offered, QDate::currentDate()) << "an empty record offers today";
    EXPECT_EQ(get<QLabel>("Label10")->text(), QStringLiteral("2009/03/05"));
    EXPECT_EQ(live.TicketFixedDate, QStringLiteral("2009/03/05"));
    EXPECT_EQ(dlg.GetOptionInfo().TicketFixedDate, QStringLiteral("2009/03/05"));

    onDialog = [](QDialog& d) {
        d.findChild<QCalendarWidget*>()->setSelectedDate(QDate(2010, 12, 31));
        d.reject();
    };
    get<QPushButton>("Command7")->click();
    EXPECT_EQ(get<QLabel>("Label10")->text(), QStringLiteral("2009/03/05")) << "cancelled";

    // Any date mode.
    get<QRadioButton>("Option4_0")->click();
    // The year is written without padding, month and day with two digits, so 2 January 812 becomes
    // 812/01/02.
    onDialog = [](QDialog& d) {
        d.findChild<QCalendarWidget*>()->setSelectedDate(QDate(812, 1, 2));
        d.accept();
    };
    get<QPushButton>("Command7")->click();
    EXPECT_EQ(live.TicketFixedDate, QStringLiteral("812/01/02"));
}

TEST_F(TicketPage, TheStoredPluginIsLoadedSilently) {
    settings::SettingsRecord s;
    s.UseTicketPreview = 1;
    s.TicketPluginPath = kNagisa;
    dlg.SetOptionInfo(s);
    EXPECT_EQ(path(), kNagisa);
    EXPECT_EQ(lines().size(), 10);
    EXPECT_FALSE(notes().isEmpty());
    EXPECT_EQ(companies().size(), 2);
    EXPECT_EQ(panel.previewSize, QSize(220, 116));
    EXPECT_TRUE(shown.empty());

    // A stored plug-in that has gone: no message, no lines.
    FakePanel otherPanel{log};
    fb::base::RecordingSink nextErrors;
    fb::views::Backlight nextLight{live, board, otherPanel, nextErrors};
    options::OptionsDialog next{live, board, otherPanel, nextLight, nullptr, pickers()};
    s.TicketPluginPath = tmp.filePath(QStringLiteral("gone.4SP"));
    next.SetOptionInfo(s);
    // The path stays on the page although nothing could be loaded from it, so a missing file does
    // not wipe the setting.
    EXPECT_EQ(next.findChild<QLineEdit*>(QStringLiteral("txtSeiriPlgDir"))->text(), s.TicketPluginPath);
    EXPECT_EQ(next.findChild<QListWidget*>(QStringLiteral("List1"))->count(), 0);
    EXPECT_TRUE(next.findChild<QPlainTextEdit*>(QStringLiteral("txtPlginComment"))->toPlainText().isEmpty());
    EXPECT_EQ(otherPanel.companies.count(), 0);
    // A new fake panel reports -1 by -1 until it is given a size, so this shows that no preview
    // size was sent.
    EXPECT_EQ(otherPanel.previewSize, QSize(-1, -1));
    EXPECT_TRUE(shown.empty());
}

TEST_F(TicketPage, SetPlginResults) {
    // The result is 0 when nothing is loaded, for an empty path as for a missing file, and 2 for a
    // loaded plug-in, with or without companies.
    EXPECT_EQ(dlg.SetPlgin(QString()), 0);
    EXPECT_EQ(dlg.SetPlgin(tmp.filePath(QStringLiteral("gone.4SP"))), 0);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(panel.previewSize, QSize(-1, -1));
    EXPECT_EQ(dlg.SetPlgin(kMinato), 2);
    EXPECT_EQ(lines().size(), 6);
    // Called by itself it appends the names; only a choice through Command1 empties the list first.
    EXPECT_EQ(dlg.SetPlgin(kNagisa), 2);
    EXPECT_EQ(dlg.SetPlgin(kNagisa), 2);
    // Minato adds no names and each Nagisa call adds two: 0 + 2 + 2 = 4.
    EXPECT_EQ(companies().size(), 4);
    EXPECT_TRUE(path().isEmpty()) << "SetPlgin does not name the plug-in on the page";
}

// The whole way through the resource library's own file dialog.
TEST_F(TicketPage, TheLibraryFileDialogChoosesThePlugin) {
    fb::base::RecordingSink realErrors;
    fb::views::Backlight realLight{live, board, panel, realErrors};
    // Built without pickers, so Command1 opens the library's file dialog. It shares the fixture's
    // panel, which is why companies() can read the outcome.
    options::OptionsDialog real{live, board, panel, realLight};  // live already has the preview switched on
    ASSERT_TRUE(real.findChild<QCheckBox*>(QStringLiteral("chkUseSeiriPrev"))->isChecked());
    QStringList filters;
    onDialog = [&](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        ASSERT_NE(files, nullptr);
        filters = files->nameFilters();
        // A bare file name counts within the dialog's current folder, so the folder has to be set
        // first.
        files->setDirectory(QStringLiteral(FB_SOURCE_DIR "/data/samples"));
        files->selectFile(QStringLiteral("nagisa-barcode.4SP"));
        d.accept();
    };
    real.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, QStringLiteral("Qx3FileDlg"));
    EXPECT_EQ(shown[0].title, QStringLiteral("プラグインの選択"));
    // The filter with its null characters has become a single name filter that shows the
    // description part.
    EXPECT_EQ(filters, QStringList{QStringLiteral("整理券プラグイン(*.4SP)")});
    // The dialog may spell the same file in another way, for instance through a symbolic link, so
    // both paths are made canonical before they are compared.
    EXPECT_EQ(QFileInfo(real.findChild<QLineEdit*>(QStringLiteral("txtSeiriPlgDir"))->text()).canonicalFilePath(),
              QFileInfo(kNagisa).canonicalFilePath());
    EXPECT_EQ(companies().size(), 2);
}

// A look at the page as the operator sees it, with a plug-in chosen (run under a display with
// QT_QPA_PLATFORM=xcb to see real windows).
TEST_F(TicketPage, DumpThePageWhenAsked) {
    const QByteArray dir = qgetenv("FB_OPTION_PNG_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set FB_OPTION_PNG_DIR to write a picture of the page";
    choose(kNagisa);
    get<QPushButton>("Option1_5")->click();
    dlg.show();
    // Lets waiting layout and paint events run first, so that the picture shows the filled page.
    QApplication::processEvents();
    dlg.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/option-page5.png"));
    choose(variant(kMinato, "Date=1", "Date=0"));
    QApplication::processEvents();
    dlg.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/option-page5-nodate.png"));
    dlg.hide();
}

}  // namespace

/*
 * Drives the options dialog over a fake board and panel and checks that its controls, the live
 * settings record and the settings file agree. A record enters the controls through SetOptionInfo,
 * an edit in a control goes straight into the live record, and GetOptionInfo or the settings store
 * takes the result out again. Some options reach the board later, through SetProp or the OK
 * button. The fixture tests replace the pickers with fakes that answer from a shared log, while
 * the plain tests keep the dialog's own. The dialog keeps working on the record and windows it was
 * given, so these are declared before it and outlive it.
 */
#include "options/OptionsDialog.h"

#include "base/Messages.h"
#include "settings/SettingsFile.h"
#include "support/WindowFakes.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "support/QtPrint.h"

namespace {

using namespace fb;
using fbtest::FakeBoard;
using fbtest::FakePanel;

// Carries data both ways: a test sets the result fields before a click, and the fake pickers note
// here what the dialog passed to them. An empty file or folder result stands for a cancelled
// picker.
struct PickerLog {
    QString filter, title, fileResult, folderResult;
    base::Colour colourResult = 0;
    bool colourChosen = false;
    base::CustomColorTable customSeen{};
    QString opened;
    QStringList told;
    int calls = 0;
};

// The lambdas capture the log by reference, so it must outlive the returned pickers and the dialog
// that receives them. They read the results at call time, so a test can change an answer between
// two clicks.
options::OptionPickers fakePickers(PickerLog& log) {
    options::OptionPickers p;
    p.fileDlg = [&log](QWidget*, const QString& filter, const QString& title) {
        ++log.calls;
        log.filter = filter;
        log.title = title;
        return log.fileResult;
    };
    p.folderDlg = [&log](QWidget*, const QString& title) {
        ++log.calls;
        log.title = title;
        return log.folderResult;
    };
    p.chooseColor = [&log](QWidget*, base::Colour& c, base::CustomColorTable& custom) {
        ++log.calls;
        // Copied before the edit below, so that a test sees the table exactly as the dialog handed
        // it over.
        log.customSeen = custom;
        custom[0] = 0x00ABCDEF;  // the dialog's own edit of the table
        // The edit of the table above happens on a cancel too. That lets a test tell whether the
        // dialog throws away the table of a cancelled picker. The colour itself is left untouched
        // in that case.
        if (!log.colourChosen) return false;
        c = log.colourResult;
        return true;
    };
    // Gives a fixed date whose month has one digit, so the tests also see the zero padding: 2008,
    // 1, 14 has to appear as 2008/01/14.
    p.chooseDate = [](QWidget*, int& y, int& m, int& d) {
        y = 2008;
        m = 1;
        d = 14;
        return true;
    };
    p.openFolder = [&log](const QString& f) { log.opened = f; };
    p.tell = [&log](QWidget*, const QString& text) { log.told << text; };
    return p;
}

// The dialog over fake windows with the program's own pickers.
struct DialogRig {
    // The order of the members matters. They are built from top to bottom and each takes
    // references to earlier ones, so the dialog comes last and is destroyed first.
    QStringList log;
    FakeBoard board{log};
    FakePanel panel{log};
    settings::SettingsRecord live;
    fb::base::RecordingSink errors;
    fb::views::Backlight light{live, board, panel, errors};
    options::OptionsDialog dlg{live, board, panel, light};
};

// Holds the same set of objects as DialogRig, but hands the dialog the fake pickers, so a click on
// a picker button opens no window. GoogleTest makes a new fixture for each test, so each one
// starts from a default record.
class OptionDialog : public ::testing::Test {
protected:
    // Finds a control by its object name. A fatal assertion can't be used in a function that
    // returns a value, so a wrong name or type is reported here with the name and null is
    // returned.
    template <class W>
    W* get(const char* name) {
        W* w = dlg.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QStringList log;
    FakeBoard board{log};
    FakePanel panel{log};
    settings::SettingsRecord live;
    PickerLog picks;
    fb::base::RecordingSink dlgErrors;
    fb::views::Backlight dlgLight{live, board, panel, dlgErrors};
    options::OptionsDialog dlg{live, board, panel, dlgLight, nullptr, fakePickers(picks)};
};

TEST_F(OptionDialog, WindowPagesAndPlaces) {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("オプション"));
    EXPECT_EQ(dlg.size(), QSize(638, 374));
    struct Place {
        const char* name;
        QRect rect;
    };
    // Positions are relative to the parent widget, so a control inside a frame is measured from
    // that frame's corner and not from the dialog's.
    const Place places[] = {
        {"Option1_3", QRect(6, 172, 83, 56)},
        {"Frame1_2", QRect(97, 5, 533, 333)},
        {"Command4", QRect(533, 343, 92, 25)},
        {"Text2_0", QRect(31, 53, 443, 21)},
        {"Option3_7", QRect(15, 15, 87, 16)},
        {"Combo4_1", QRect(113, 60, 55, 20)},
        {"txtSelectSound_10", QRect(168, 168, 305, 19)},
        {"Label10", QRect(149, 84, 89, 19)},
    };
    for (const Place& p : places) {
        const QWidget* w = dlg.findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry().topLeft(), p.rect.topLeft()) << p.name;
        // Option3_7 is the one entry with width 87: its position is compared but its size is not.
        if (p.rect.width() != 87) {
            EXPECT_EQ(w->size(), p.rect.size()) << p.name;
        }
    }
    // Every option control of the catalog exists under its name.
    for (const char* n : {"Text2_1",          "Check1",     "Command5_2", "Combo2",    "Check2",    "Option3_0",
                          "Option3_1",        "Option3_6",  "Option3_2",  "Option3_3", "Option3_4", "Option3_5",
                          "txtSelectPanel_2", "Command8_2", "Check3_0",   "Check3_4",  "Combo4_4",  "Command9_2",
                          "Combo3",           "Check4",     "Combo6",     "Combo5",    "Check5",    "txtSelectSound_0",
                          "Option2_0",        "Option2_3",  "Option6_1",  "Option7_0", "Combo1",    "chkUseSeiriPrev",
                          "txtSeiriPlgDir",   "Option4_2",  "Command7",   "Command11", "M_Degit1"})
        EXPECT_NE(dlg.findChild<QWidget*>(QString::fromLatin1(n)), nullptr) << n;

    // Page 0 in front; the selector switches pages.
    EXPECT_FALSE(get<QGroupBox>("Frame1_0")->isHidden());
    // The dialog isn't shown in this test, so isVisible would be false for each page. isHidden
    // tells whether the page itself was hidden, which works without showing the window.
    EXPECT_TRUE(get<QGroupBox>("Frame1_4")->isHidden());
    get<QPushButton>("Option1_4")->click();
    EXPECT_FALSE(get<QGroupBox>("Frame1_4")->isHidden());
    EXPECT_TRUE(get<QGroupBox>("Frame1_0")->isHidden());
    // Page 4 has two inner pages of its own. Frame2_1 is in front at first, and Option5_0 brings
    // up Frame2_0 in its place.
    EXPECT_FALSE(get<QGroupBox>("Frame2_1")->isHidden());
    get<QPushButton>("Option5_0")->click();
    EXPECT_FALSE(get<QGroupBox>("Frame2_0")->isHidden());
    EXPECT_TRUE(get<QGroupBox>("Frame2_1")->isHidden());
}

TEST_F(OptionDialog, LoadFillsTheLists) {
    // The texts count from 1 while the record stores the position from 0, so position 49 shows
    // "50". The 150-entry lists below follow the same rule.
    for (const char* n : {"Combo4_0", "Combo4_1", "Combo4_2", "Combo4_3"}) {
        auto* c = get<QComboBox>(n);
        ASSERT_EQ(c->count(), 50) << n;
        EXPECT_EQ(c->itemText(0), QStringLiteral("1"));
        EXPECT_EQ(c->itemText(49), QStringLiteral("50"));
        EXPECT_EQ(c->currentIndex(), 0);
    }
    for (const char* n : {"Combo1", "Combo4_4"}) {
        auto* c = get<QComboBox>(n);
        ASSERT_EQ(c->count(), 150) << n;
        EXPECT_EQ(c->itemText(149), QStringLiteral("150"));
        EXPECT_EQ(c->currentIndex(), 0);
    }
    auto* styles = get<QComboBox>("Combo2");
    ASSERT_EQ(styles->count(), 12);
    EXPECT_EQ(styles->itemText(0), QStringLiteral("1,2,3... 50 （既定の表示）"));
    EXPECT_EQ(styles->itemText(3), QStringLiteral("「なし」、2,3... 50"));
    EXPECT_EQ(styles->itemText(10), QStringLiteral("(無地)、1,2... 49"));
    // Position -1 means that nothing is chosen, and the record stores that same -1 for these
    // lists.
    for (const char* n : {"Combo3", "Combo5", "Combo6"}) EXPECT_EQ(get<QComboBox>(n)->currentIndex(), -1) << n;
    EXPECT_EQ(get<QLabel>("Label10")->text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(dlg.previewDigit()->Value().toString(), QStringLiteral("123"));
}

TEST_F(OptionDialog, FreshDialogHoldsTheDefaults) {
    const settings::SettingsRecord got = dlg.GetOptionInfo();
    settings::settingsfile::Contents withGot, withDefaults;
    withGot.settings = got;
    // The encoded bytes are compared as well as the records, so a difference that would reach the
    // file is caught, and hex makes it readable in the failure text.
    EXPECT_EQ(settings::settingsfile::encode(withGot).toHex(), settings::settingsfile::encode(withDefaults).toHex());
    EXPECT_EQ(got, settings::SettingsRecord{});
    // With the default options the dependent controls are off: some are disabled and some are
    // hidden, depending on the rule behind them.
    EXPECT_TRUE(get<QGroupBox>("Frame3")->isEnabled() == false);
    EXPECT_FALSE(get<QComboBox>("Combo4_0")->isEnabled());
    EXPECT_TRUE(get<QGroupBox>("Frame6_0")->isHidden());
    EXPECT_TRUE(get<QGroupBox>("Frame10")->isHidden());
    EXPECT_FALSE(get<QGroupBox>("Frame7")->isEnabled());
}

// A dialog made over a record that already holds options shows them and keeps them: filling
// the lists at load must not overwrite the record's choices.
TEST(OptionDialogStart, ControlsStartFromTheLiveRecord) {
    QStringList log;
    FakeBoard board{log};
    FakePanel panel{log};
    settings::SettingsRecord live;
    // The list positions differ from one another, so a value that lands in a neighbouring list
    // shows up as a difference.
    live.TicketNumStyle = 7;
    live.InfoStopOrderOn = 1;
    live.InfoStopOrderCell = 12;
    live.InfoTicketNumCell = 13;
    live.InfoRouteNumCell = 14;
    live.InfoColumnIndex = 140;
    live.InfoColumnCell = 15;
    live.StepSoundColumn = 59;
    live.StopNameFontMode = 3;
    live.select(settings::OptionButton::PanelIndividual);
    // The dialog works directly on the live record, so a copy made before it is built is the only
    // way to see whether building it changed anything.
    const settings::SettingsRecord before = live;
    fb::base::RecordingSink dlgErrors;
    fb::views::Backlight dlgLight{live, board, panel, dlgErrors};
    options::OptionsDialog dlg{live, board, panel, dlgLight};
    EXPECT_EQ(live, before);
    EXPECT_EQ(dlg.GetOptionInfo(), before);
    // The stored 59 is a position counted from 0, so the list shows the text "60".
    EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("Combo1"))->currentText(), QStringLiteral("60"));
    EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("Combo2"))->currentIndex(), 7);
    // The enabled and hidden states must follow the loaded values without a click: InfoStopOrderOn
    // enables Combo4_0, and PanelIndividual shows the picture frames.
    EXPECT_TRUE(dlg.findChild<QComboBox*>(QStringLiteral("Combo4_0"))->isEnabled());
    EXPECT_FALSE(dlg.findChild<QGroupBox*>(QStringLiteral("Frame6_0"))->isHidden());
}

TEST_F(OptionDialog, EveryRowGoesIntoTheControlsAndBack) {
    settings::settingsfile::Contents c;
    settings::SettingsRecord& s = c.settings;
    s.FareDataDir = QStringLiteral("/運賃");
    s.AutoTicketNumbers = 1;
    s.TicketNumColorOn2 = 0x00102030;
    s.TicketNumStyle = 9;
    // An option group must hold exactly one selected member. A record with two selected would come
    // back changed, and the whole-record comparison below would then fail.
    s.select(settings::OptionButton::PanelIndividual);
    s.select(settings::OptionButton::PanelOn2User);
    s.PanelImageOn2 = QStringLiteral("パネル.bmp");
    s.DigitLitColor = 0x00010203;
    s.InfoStopOrderOn = 1;
    // 49 here and 149 below are the last valid positions of the 50-entry and 150-entry lists, so
    // the upper end of the range makes the round trip too.
    s.InfoStopOrderCell = 49;
    s.InfoColumnOn = 1;
    s.InfoColumnIndex = 149;
    s.InfoColumnCell = 3;
    s.StopNameFontMode = 4;
    s.NextIsMode = 2;
    // Nothing chosen is a value like the others and must come back as -1, not as position 0.
    s.NextIsFontMode = -1;
    s.NextIsBold = 1;
    s.select(settings::OptionButton::StepSoundByColumn);
    s.select(settings::OptionButton::StepSoundSync);
    s.StepSoundColumn = 59;
    s.StepSound3 = QStringLiteral("三.wav");
    s.select(settings::OptionButton::PreAnnounceByFlag);
    s.select(settings::OptionButton::PreAnnounceAsync);
    s.PreAnnounceSound2 = QStringLiteral("p2.mid");
    s.UseTicketPreview = 1;
    s.TicketPluginPath = QStringLiteral("x.4SP");
    s.select(settings::OptionButton::TicketDateMode1);
    s.TicketFixedDate = QStringLiteral("2008/01/14");

    QString pluginAsked;
    // Notes the path that loading passes to the hook and answers 0. The capture is by reference,
    // so pluginAsked has to live as long as both dialogs that use the hook.
    dlg.SetPlgin = [&](const QString& p) {
        pluginAsked = p;
        return 0;
    };
    settings::SettingsRecord atBacklight;
    // The backlight state OFF, with its built-in picture: the moment it is applied is seen.
    struct SnapBoard : FakeBoard {
        using FakeBoard::FakeBoard;
        // Pointers are used because the inherited constructor takes just the log. They have to be
        // filled in before the dialog is loaded, since showBuiltInPanel follows them without a
        // check.
        settings::SettingsRecord* live = nullptr;
        settings::SettingsRecord* snap = nullptr;
        // Copies the live record at the moment the backlight reaches the board, then lets the fake
        // do its usual bookkeeping, so the number of calls can still be checked.
        void showBuiltInPanel(int state) override {
            *snap = *live;
            FakeBoard::showBuiltInPanel(state);
        }
    } snapBoard{log};
    snapBoard.live = &live;
    snapBoard.snap = &atBacklight;
    fb::base::RecordingSink d2Errors;
    fb::views::Backlight d2Light{live, snapBoard, panel, d2Errors};
    // A second dialog is needed because the fixture's own is tied to the plain board. Both work on
    // the same live record, and from here on the test drives this one.
    options::OptionsDialog d2{live, snapBoard, panel, d2Light, nullptr, fakePickers(picks)};
    d2.SetPlgin = dlg.SetPlgin;

    d2.SetOptionInfo(s);
    EXPECT_EQ(d2.GetOptionInfo(), s);
    // The record passed in is a separate object, so this shows that loading also wrote the values
    // to the live record and didn't stop at the controls.
    EXPECT_EQ(live, s);
    EXPECT_EQ(pluginAsked, QStringLiteral("x.4SP"));
    // The backlight was applied once the panel rows were in, before the digit rows.
    EXPECT_EQ(snapBoard.panels.size(), 1);
    EXPECT_EQ(atBacklight.PanelImageOn2, s.PanelImageOn2);
    // The copy already has the new picture name but still the default lit colour. This fixes the
    // order inside SetOptionInfo: panel rows, then the backlight, then the digit rows.
    EXPECT_EQ(atBacklight.DigitLitColor, settings::SettingsRecord{}.DigitLitColor);

    // The click rules followed the loaded values.
    auto find = [&](const char* n) { return d2.findChild<QWidget*>(QString::fromLatin1(n)); };
    EXPECT_TRUE(find("Frame3")->isEnabled());
    EXPECT_TRUE(find("Combo4_0")->isEnabled());
    EXPECT_TRUE(find("Check3_4")->isEnabled());
    // Its check box was left off in the loaded record, so this list stays disabled while Combo4_0
    // and Combo4_3 beside it are enabled.
    EXPECT_FALSE(find("Combo4_1")->isEnabled());
    EXPECT_TRUE(find("Combo4_3")->isEnabled());
    EXPECT_TRUE(find("Combo4_4")->isEnabled());
    EXPECT_FALSE(find("Frame6_2")->isHidden());
    EXPECT_FALSE(find("Frame10")->isHidden());
    EXPECT_EQ(d2.previewDigit()->DegitForeColor(), 0x00010203u);

    // And back to the defaults: everything turns off again.
    d2.SetOptionInfo(settings::SettingsRecord{});
    // Loading a second time into the same dialog shows that the rules work in both directions:
    // values that go back to off also disable or hide what depends on them.
    EXPECT_EQ(d2.GetOptionInfo(), settings::SettingsRecord{});
    EXPECT_FALSE(find("Frame3")->isEnabled());
    EXPECT_FALSE(find("Combo4_4")->isEnabled());
    EXPECT_TRUE(find("Frame6_0")->isHidden());
    EXPECT_TRUE(find("Frame7")->isHidden());
}

// Each row of the catalog lives in the control its table line names, on its page: what the
// operator does there reaches that row of the live record and no other (an option button also
// clears the others of its group).
TEST_F(OptionDialog, EveryCatalogRowIsHeldByItsNamedControl) {
    // The holders whose numbers do not follow the rows, as the catalog gives them.
    const std::pair<const char*, const char*> crossed[] = {
        {"PanelOffBuiltin", "Option3_7"},
        {"PanelOffUser", "Option3_6"},
        {"PanelOn1Builtin", "Option3_3"},
        {"PanelOn1User", "Option3_2"},
        {"PanelOn2Builtin", "Option3_4"},
        {"PanelOn2User", "Option3_5"},
        {"InfoCountFromZero", "Check3_4"},
        {"InfoColumnIndex", "Combo4_4"},
        {"InfoColumnCell", "Combo4_3"},
        {"StepSound", "txtSelectSound_7"},
        {"PreAnnounceSound", "txtSelectSound_3"},
        {"StepSound1", "txtSelectSound_8"},
        {"PreAnnounceSound1", "txtSelectSound_4"},
    };
    // Checks that these names and controls are paired in the catalog as listed. The loop after it
    // trusts the catalog to find each control, so a swapped pair would go unnoticed there.
    for (const auto& [name, control] : crossed) {
        const auto row = std::find_if(settings::kSettingsCatalog.begin(), settings::kSettingsCatalog.end(),
                                      [&](const settings::SettingRow& r) { return r.name == name; });
        ASSERT_NE(row, settings::kSettingsCatalog.end()) << name;
        EXPECT_EQ(row->control, control) << name;
    }
    for (const settings::SettingRow& row : settings::kSettingsCatalog) {
        SCOPED_TRACE(std::string(row.name));
        const QString name = QString::fromLatin1(row.control.data(), static_cast<qsizetype>(row.control.size()));
        // The control is looked up inside its page and not in the whole dialog, so one with the
        // right name on the wrong page is not found.
        auto* page = get<QGroupBox>(qPrintable(QStringLiteral("Frame1_%1").arg(row.page)));
        ASSERT_NE(page, nullptr);
        QWidget* control = page->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << qPrintable(name);
        // Taken anew for each row, because the edits of earlier rows stay in the live record.
        const settings::SettingsRecord before = live;
        switch (row.kind) {
        case settings::SettingKind::Text: {
            auto* e = qobject_cast<QLineEdit*>(control);
            ASSERT_NE(e, nullptr);
            // The row number makes each text different, so text that ends up in another row's
            // field can't pass for the right one.
            e->setText(QStringLiteral("打った%1").arg(row.row));
            EXPECT_EQ(live.*std::get<QString settings::SettingsRecord::*>(row.member), e->text());
            break;
        }
        case settings::SettingKind::Date: {
            auto* l = qobject_cast<QLabel*>(control);
            ASSERT_NE(l, nullptr);
            // A QLabel has no signal for changed text, so the value is looked for in what
            // GetOptionInfo returns and not in the live record.
            l->setText(QStringLiteral("2001/02/03"));
            EXPECT_EQ(dlg.GetOptionInfo().*std::get<QString settings::SettingsRecord::*>(row.member),
                      QStringLiteral("2001/02/03"));
            break;
        }
        case settings::SettingKind::Check: {
            auto* c = qobject_cast<QCheckBox*>(control);
            ASSERT_NE(c, nullptr);
            // The box is turned over from whatever state it is in, so there is always a change to
            // pass on. A check is stored as 1 or 0, unlike an option, which uses -1 and 0.
            c->setChecked(!c->isChecked());
            EXPECT_EQ(live.*std::get<std::int16_t settings::SettingsRecord::*>(row.member), c->isChecked() ? 1 : 0);
            break;
        }
        case settings::SettingKind::Option: {
            auto* o = qobject_cast<QRadioButton*>(control);
            ASSERT_NE(o, nullptr);
            // Checking a radio button that is already checked changes nothing and would prove
            // nothing, so another member of the group is selected first.
            if (o->isChecked()) {
                // Select another of the group first, so that this one is the change.
                for (const settings::SettingRow& peer : settings::kSettingsCatalog)
                    if (peer.group == row.group && &peer != &row) {
                        page->findChild<QRadioButton*>(
                                QString::fromLatin1(peer.control.data(), static_cast<qsizetype>(peer.control.size())))
                            ->setChecked(true);
                        break;
                    }
                ASSERT_FALSE(o->isChecked());
            }
            // Taken after the possible switch to another member, because that switch has changed
            // the group. Only the effect of the next line is to be measured.
            const settings::SettingsRecord others = live;
            o->setChecked(true);
            EXPECT_EQ(live.*std::get<std::int16_t settings::SettingsRecord::*>(row.member), -1);
            for (const settings::SettingRow& other : settings::kSettingsCatalog) {
                if (&other == &row) continue;
                const auto m = other.member;
                // The member is a variant of pointers to fields of different types. The generic
                // lambda compares the field it points to, whatever its type.
                const bool same = std::visit([&](auto p) { return live.*p == others.*p; }, m);
                // Members of the same group must now read 0, while each row outside the group must
                // be as it was.
                if (other.group == row.group) {
                    EXPECT_EQ(live.*std::get<std::int16_t settings::SettingsRecord::*>(m), 0) << other.name;
                } else {
                    EXPECT_TRUE(same) << other.name;
                }
            }
            // Goes on with the next row and skips the check after the switch. That check would
            // fail here, because the other members of the group may rightly differ from the
            // earlier copy.
            continue;
        }
        case settings::SettingKind::Index: {
            auto* c = qobject_cast<QComboBox*>(control);
            ASSERT_NE(c, nullptr);
            // Choosing the last entry is meant as a real change of position, and a list with one
            // entry has no second position to move to.
            ASSERT_GT(c->count(), 1);
            c->setCurrentIndex(c->count() - 1);
            EXPECT_EQ(live.*std::get<std::int16_t settings::SettingsRecord::*>(row.member), c->count() - 1);
            break;
        }
        case settings::SettingKind::Colour: {
            auto* b = qobject_cast<options::ColourButton*>(control);
            ASSERT_NE(b, nullptr);
            // The colour is set through the button, as the picker path would do, and the button
            // has to pass it on to the record.
            b->setColour(0x00ABCDEF);
            EXPECT_EQ(live.*std::get<base::Colour settings::SettingsRecord::*>(row.member), 0x00ABCDEFu);
            break;
        }
        }
        // Compares each other row with the copy made before the edit, so one control that writes
        // to two fields is caught.
        for (const settings::SettingRow& other : settings::kSettingsCatalog) {
            if (&other == &row) continue;
            EXPECT_TRUE(std::visit([&](auto p) { return live.*p == before.*p; }, other.member)) << other.name;
        }
    }
}

// Tab runs down the page selector, then through page 0's controls in their order.
TEST_F(OptionDialog, TabOrderRunsDownTheSelectorIntoThePage) {
    QStringList chain;
    QWidget* w = get<QPushButton>("Option1_0");
    while (chain.size() < 10) {
        chain << w->objectName();
        // Moves at least one step, then on past widgets such as labels and frames that never take
        // focus but are still part of Qt's focus chain.
        do w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus);
    }
    EXPECT_EQ(chain, (QStringList{"Option1_0", "Option1_1", "Option1_2", "Option1_3", "Option1_4", "Option1_5",
                                  "Text2_0", "Command3_0", "Command10_0", "Text2_1"}));
}

TEST_F(OptionDialog, AGroupLoadedWithNoSelectionKeepsOne) {
    settings::SettingsRecord s;
    // With both members at 0 no button is told to switch on, so the group keeps the one it had.
    // Which one that is doesn't matter here: -1 and 0 add up to -1 either way.
    s.PanelAuto = 0;
    s.PanelIndividual = 0;  // a file cut short reads zeros
    s.StepSoundAlways = -1;
    s.StepSoundByColumn = -1;  // both selected: the later one wins
    dlg.SetOptionInfo(s);
    const settings::SettingsRecord got = dlg.GetOptionInfo();
    EXPECT_EQ(got.PanelAuto + got.PanelIndividual, -1);
    EXPECT_EQ(got.StepSoundAlways, 0);
    EXPECT_EQ(got.StepSoundByColumn, -1);
    // The live record must hold the corrected group as well, not the contradictory values that
    // were handed in.
    EXPECT_EQ(live, got);
}

TEST_F(OptionDialog, OutOfRangeListIndexReadsAsNothingChosen) {
    settings::SettingsRecord s;
    // One past the end: the 50-entry list stops at position 49, the 150-entry list at 149, and
    // NextIsMode at 2. Such a position has no entry to show, so each field reads back as -1.
    s.InfoStopOrderCell = 50;
    s.StepSoundColumn = 150;
    s.NextIsMode = 3;
    dlg.SetOptionInfo(s);
    const settings::SettingsRecord got = dlg.GetOptionInfo();
    EXPECT_EQ(got.InfoStopOrderCell, -1);
    EXPECT_EQ(got.StepSoundColumn, -1);
    EXPECT_EQ(got.NextIsMode, -1);
}

// A file from elsewhere may hold any number in a flag: what it becomes in the live record and in
// the rewritten file is a check 0 or 1, an option -1 or 0.
TEST(OptionDialogFile, StrayFlagsReadBackInTheirConventions) {
    // The field is a pointer to a member, so the same steps can store, load and compare a
    // different flag for each entry.
    struct Case {
        const char* what;
        std::int16_t settings::SettingsRecord::*field;
        std::int16_t stored;
        std::int16_t expected;
    };
    // Whatever isn't 0 counts as on. The values include both ends of the 16-bit range, so a test
    // for just 1 or just -1 would fail. For example, a check stored as 2 comes back as 1, and an
    // option stored as 1 comes back as -1.
    const Case cases[] = {
        {"check -1", &settings::SettingsRecord::AutoTicketNumbers, -1, 1},
        {"check 2", &settings::SettingsRecord::InfoColumnOn, 2, 1},
        {"check -32768", &settings::SettingsRecord::NextIsBold, -32768, 1},
        {"check 0", &settings::SettingsRecord::UseTicketPreview, 0, 0},
        {"option 1", &settings::SettingsRecord::StepSoundByColumn, 1, -1},
        {"option 32767", &settings::SettingsRecord::PanelIndividual, 32767, -1},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("fareboard.in4"));
        settings::settingsfile::Contents stored;
        stored.settings.*c.field = c.stored;
        // The other member of the group is set to 0, so that the stray value is the group's only
        // sign of a selection. Otherwise the result would depend on which member wins.
        if (c.field == &settings::SettingsRecord::StepSoundByColumn) stored.settings.StepSoundAlways = 0;
        if (c.field == &settings::SettingsRecord::PanelIndividual) stored.settings.PanelAuto = 0;
        {
            // The inner block closes the file, and so flushes it, before the store reads it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(settings::settingsfile::encode(stored));
        }
        // A new dialog and record for each case, so that no flag of an earlier case is left over.
        DialogRig rig;
        base::RecordingSink messages;
        views::SettingsStore io{rig.dlg, rig.board, rig.panel, rig.light, messages};
        io.setFilePath(path);
        ASSERT_TRUE(io.LoadSettingsFile()) << c.what;
        EXPECT_EQ(rig.live.*c.field, c.expected) << c.what << ": in the record";
        ASSERT_TRUE(io.SaveSettingsFile()) << c.what;
        // Reads the file that has just been rewritten, so this shows the value was corrected on
        // disk too and not just in memory.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(settings::settingsfile::decode(f.readAll()).contents.settings.*c.field, c.expected)
            << c.what << ": in the file";
    }
}

TEST_F(OptionDialog, CheckingAndUncheckingTwiceEndsDisabled) {
    struct Rule {
        const char* box;
        std::vector<const char*> dependants;
    };
    // Check3_0 and Check3_3 each govern two controls, and Check1 governs a whole frame.
    const Rule rules[] = {
        {"Check3_0", {"Combo4_0", "Check3_4"}}, {"Check3_1", {"Combo4_1"}}, {"Check3_2", {"Combo4_2"}},
        {"Check3_3", {"Combo4_3", "Combo4_4"}}, {"Check1", {"Frame3"}},
    };
    for (const Rule& r : rules) {
        auto* box = get<QCheckBox>(r.box);
        // The boxes start unchecked, so the first click of a round enables and the second
        // disables. A second round shows that a control which was disabled once can still be
        // enabled again.
        for (int round = 0; round < 2; ++round) {
            box->click();
            for (const char* d : r.dependants) EXPECT_TRUE(get<QWidget>(d)->isEnabled()) << r.box << " " << d;
            box->click();
        }
        for (const char* d : r.dependants) EXPECT_FALSE(get<QWidget>(d)->isEnabled()) << r.box << " " << d;
    }
    get<QCheckBox>("Check3_4")->click();  // has no rule of its own
    EXPECT_FALSE(get<QComboBox>("Combo4_0")->isEnabled());
}

// The information-digit captions run around the lists that lie over their blanks: no stroke of
// a caption lies under a list or touches it, and the caption ends inside its box.
TEST_F(OptionDialog, InfoCaptionsRunAroundTheirLists) {
    struct Case {
        const char* box;
        std::vector<const char*> lists;
    };
    const Case cases[] = {
        {"Check3_0", {"Combo4_0"}},
        {"Check3_1", {"Combo4_1"}},
        {"Check3_2", {"Combo4_2"}},
        {"Check3_3", {"Combo4_4", "Combo4_3"}},
    };
    for (const Case& c : cases) {
        auto* box = get<QCheckBox>(c.box);
        box->click();  // enabled lists, black text
        // grab paints the box and its children. The lists are siblings laid over it, so they
        // aren't in the picture and a stroke hidden beneath one would still be seen.
        const QImage img = box->grab().toImage();
        // Counts the dark pixels, those with a grey value below 0x90, in an area given in box
        // coordinates. The area is clipped to the picture first, because a list may reach past the
        // edge of the box. The loops run up to and including right and bottom, as QRect counts
        // them.
        auto ink = [&](const QRect& area) {
            int n = 0;
            const QRect a = area.intersected(img.rect());
            for (int y = a.top(); y <= a.bottom(); ++y)
                for (int x = a.left(); x <= a.right(); ++x) n += qGray(img.pixel(x, y)) < 0x90;
            return n;
        };
        // A caption that painted nothing would pass the checks for zero ink below, so there must
        // be some ink first.
        ASSERT_GT(ink(img.rect()), 0) << c.box;
        for (const char* l : c.lists) {
            // Moves the list from the coordinates of the shared parent into those of the box, then
            // widens it by one column on the left and two on the right, so touching counts as
            // well. Combo4_1 at x 113 with width 55 becomes 58 columns from 112 to 169, before the
            // move.
            const QRect under = get<QComboBox>(l)->geometry().translated(-box->pos()).adjusted(-1, 0, 2, 0);
            // The strip runs over the full height of the box, not just the height of the list.
            EXPECT_EQ(ink(QRect(under.left(), 0, under.width(), img.height())), 0) << c.box << " under " << l;
        }
        // Ink in the last two columns would mean that the caption ran on and was cut off.
        EXPECT_EQ(ink(QRect(img.width() - 2, 0, 2, img.height())), 0) << c.box << " cut at its right edge";
    }
}

// A long caption wraps inside its box; a click on any of its lines works the button, as a click
// on its first line does.
TEST_F(OptionDialog, AClickOnAnyLineOfAWrappedCaptionWorksTheButton) {
    dlg.show();
    struct Case {
        const char* page;
        const char* button;
    };
    const Case cases[] = {{"Option1_4", "Option2_1"}, {"Option1_4", "Option6_0"}, {"Option1_2", "Check3_0"}};
    for (const Case& c : cases) {
        // The page has to be in front, since a button on a hidden page isn't where the operator
        // could click it.
        get<QPushButton>(c.page)->click();
        auto* b = get<QAbstractButton>(c.button);
        const bool before = b->isChecked();
        // The far right end of the box, low on it: the second line of a wrapped caption, or the
        // end of a caption that runs on after a list.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() - 4));
        // A click doesn't turn a radio button off, so this needs the two radio buttons to be
        // unchecked beforehand. The check box would change from either state.
        EXPECT_NE(b->isChecked(), before) << c.button;
    }
    dlg.hide();
}

TEST_F(OptionDialog, PanelAutoHidesThePictureFramesAndKeepsTheirValues) {
    get<QRadioButton>("Option3_1")->click();
    for (const char* f : {"Frame6_0", "Frame6_1", "Frame6_2"}) {
        EXPECT_FALSE(get<QGroupBox>(f)->isHidden()) << f;
        EXPECT_TRUE(get<QGroupBox>(f)->isEnabled()) << f;
    }
    // A selected option is stored as -1, and the member it replaces goes to 0.
    EXPECT_EQ(live.PanelIndividual, -1);
    EXPECT_EQ(live.PanelAuto, 0);
    // These edits are made while the frames are showing. The test then hides the frames and looks
    // for the same values.
    get<QRadioButton>("Option3_2")->click();
    get<QLineEdit>("txtSelectPanel_1")->setText(QStringLiteral("on1.gif"));
    get<QRadioButton>("Option3_0")->click();
    for (const char* f : {"Frame6_0", "Frame6_1", "Frame6_2"}) {
        EXPECT_TRUE(get<QGroupBox>(f)->isHidden()) << f;
        EXPECT_FALSE(get<QGroupBox>(f)->isEnabled()) << f;
    }
    EXPECT_EQ(live.PanelAuto, -1);
    // Hiding a frame must not clear what is in it, so the operator finds the earlier picture
    // choice again on switching back.
    EXPECT_EQ(live.PanelOn1User, -1);
    EXPECT_EQ(live.PanelImageOn1, QStringLiteral("on1.gif"));
    EXPECT_TRUE(get<QRadioButton>("Option3_2")->isChecked());
}

TEST_F(OptionDialog, OkWithoutChangesLeavesTheBoardAsItWas) {
    live.NextIsMode = -1;
    // Brings the board into line with the record before the copy is made. OK applies the options
    // again, and then nothing on the board may differ.
    dlg.SetProp();
    const FakeBoard before = board;
    dlg.show();
    get<QPushButton>("Command4")->click();
    EXPECT_TRUE(board == before);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(board.chimeiFontMode, -1);
    EXPECT_EQ(board.tsugiwaMode, -1);
    EXPECT_EQ(board.tsugiwaFontMode, -1);
}

// The control panel owns the dialog and disables itself while the dialog is shown; the dialog
// must still take input, or its OK could never be pressed.
TEST(OptionDialogOwner, ShownOverADisabledOwnerItStillTakesInput) {
    QStringList log;
    FakeBoard board{log};
    FakePanel panel{log};
    settings::SettingsRecord live;
    QWidget owner;
    owner.show();
    fb::base::RecordingSink dlgErrors;
    fb::views::Backlight dlgLight{live, board, panel, dlgErrors};
    options::OptionsDialog dlg{live, board, panel, dlgLight, &owner};
    // The same dialog is run twice, so a state left behind by closing it or by enabling the owner
    // again would show up in the second round.
    for (int round = 0; round < 2; ++round) {
        owner.setEnabled(false);
        bool enabledWhileShown = false;
        // exec doesn't return until the dialog closes, so the clicks are queued beforehand and run
        // inside the dialog's own event loop. A click does nothing on a disabled button, so the
        // change of page also proves that input gets through.
        QTimer::singleShot(0, &dlg, [&] {
            enabledWhileShown = dlg.isEnabled();
            dlg.findChild<QPushButton*>(QStringLiteral("Option1_3"))->click();
            dlg.findChild<QPushButton*>(QStringLiteral("Command4"))->click();
        });
        // done is used because reject leaves this dialog open. The result Rejected also makes the
        // comparison with Accepted below fail if OK did not work.
        QTimer::singleShot(3000, &dlg, [&] { dlg.done(QDialog::Rejected); });  // never hang the run
        EXPECT_EQ(dlg.exec(), QDialog::Accepted) << "round " << round;
        EXPECT_TRUE(enabledWhileShown) << "round " << round;
        EXPECT_FALSE(dlg.findChild<QGroupBox*>(QStringLiteral("Frame1_3"))->isHidden()) << "round " << round;
        owner.setEnabled(true);
    }
}

TEST_F(OptionDialog, EscapeIsNoCancel) {
    dlg.show();
    // QDialog turns the Escape key into a call of reject, so calling it directly stands for the
    // key.
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    dlg.hide();
}

TEST_F(OptionDialog, FilePickersUseTheirFiltersAndTitles) {
    // Each label and each pattern ends with a NUL, and one more NUL ends the whole list. The NULs
    // are added as separate characters, because they are part of the text to compare.
    const QString sounds = QStringLiteral("Waveサウンド(*.wav)") + QChar(0) + QStringLiteral("*.wav") + QChar(0) +
                           QStringLiteral("MIDIサウンド(*.mid)") + QChar(0) + QStringLiteral("*.mid") + QChar(0) +
                           QChar(0);
    const QString pictures = QStringLiteral("ビットマップ(*.bmp)") + QChar(0) + QStringLiteral("*.bmp") + QChar(0) +
                             QStringLiteral("GIF画像(*.gif)") + QChar(0) + QStringLiteral("*.gif") + QChar(0) +
                             QStringLiteral("JPEG画像(*.jpg)") + QChar(0) + QStringLiteral("*.jpg") + QChar(0) +
                             QChar(0);
    struct Case {
        const char* button;
        const char* target;
        QString filter;
        const char* title;
        QString settings::SettingsRecord::*field;
    };
    const Case cases[] = {
        {"cmdSelectSound_0", "txtSelectSound_0", sounds, "サウンドの選択", &settings::SettingsRecord::RouteSetSound},
        {"cmdSelectSound_7", "txtSelectSound_7", sounds, "サウンドの選択", &settings::SettingsRecord::StepSound},
        {"cmdSelectSound_10", "txtSelectSound_10", sounds, "サウンドの選択", &settings::SettingsRecord::StepSound3},
        {"cmdSelectSound_4", "txtSelectSound_4", sounds, "サウンドの選択",
         &settings::SettingsRecord::PreAnnounceSound1},
        {"Command6_1", "txtSelectPanel_1", pictures, "パネル画像の選択", &settings::SettingsRecord::PanelImageOn1},
    };
    get<QRadioButton>("Option3_1")->click();  // the picture pickers work only then
    for (const Case& c : cases) {
        // The path contains the button's name, so a result that goes to another button's field
        // can't be mistaken for the right one.
        picks.fileResult = QStringLiteral("/x/") + QString::fromLatin1(c.button);
        get<QPushButton>(c.button)->click();
        EXPECT_EQ(picks.filter, c.filter) << c.button;
        EXPECT_EQ(picks.title, QString::fromUtf8(c.title)) << c.button;
        EXPECT_EQ(get<QLineEdit>(c.target)->text(), picks.fileResult) << c.button;
        EXPECT_EQ(live.*c.field, picks.fileResult) << c.button;
        // Cancelled: nothing changes.
        const QString kept = picks.fileResult;
        // An empty result is how the picker reports a cancel. The text picked a moment ago must
        // stay in the field.
        picks.fileResult.clear();
        get<QPushButton>(c.button)->click();
        EXPECT_EQ(live.*c.field, kept) << c.button;
    }

    picks.folderResult = QStringLiteral("/データ");
    get<QPushButton>("Command3_1")->click();
    EXPECT_EQ(picks.title, QStringLiteral("フォルダーを選択してください"));
    EXPECT_EQ(live.AnnounceDataDir, QStringLiteral("/データ"));
    // The button opens the folder now held in the row, so this also shows that it uses the value
    // just picked.
    get<QPushButton>("Command10_1")->click();
    EXPECT_EQ(picks.opened, QStringLiteral("/データ"));

    get<QCheckBox>("chkUseSeiriPrev")->click();
    // The picked 2008, 1, 14 is stored with a two-digit month, and the label shows the same text
    // as the record.
    get<QPushButton>("Command7")->click();
    EXPECT_EQ(live.TicketFixedDate, QStringLiteral("2008/01/14"));
    EXPECT_EQ(get<QLabel>("Label10")->text(), QStringLiteral("2008/01/14"));
}

// The settings file holds CP932 only: a picked name it cannot hold would come back as "?" at the
// next start, so it is refused with a message and the setting keeps its value.
TEST_F(OptionDialog, NamesTheSettingsFileCannotHoldAreRefused) {
    live.FareDataDir = QStringLiteral("/バス/運賃");
    live.StepSound = QStringLiteral("step.wav");
    // The values were written past the controls, so they are loaded here to make the controls and
    // the record agree before the first pick.
    dlg.SetOptionInfo(live);
    // The flag chooses which of the two results in the log gets the name, since folders and files
    // come from different pickers.
    const struct {
        const char* button;
        bool folder;
        QString settings::SettingsRecord::*field;
    } cases[] = {
        {"Command3_0", true, &settings::SettingsRecord::FareDataDir},
        {"cmdSelectSound_7", false, &settings::SettingsRecord::StepSound},
    };
    for (const auto& c : cases) {
        const QString before = live.*c.field;
        (c.folder ? picks.folderResult : picks.fileResult) = QStringLiteral("/home/müller/route");
        // Emptied for each case, so a count of 1 below means that this refusal gave one message.
        picks.told.clear();
        get<QPushButton>(c.button)->click();
        EXPECT_EQ(live.*c.field, before) << c.button;
        ASSERT_EQ(picks.told.size(), 1) << c.button;
        // The message must name the character that can't be stored, so the operator knows what to
        // change in the name.
        EXPECT_TRUE(picks.told.first().contains(QStringLiteral("「ü」"))) << c.button;
        // Japanese names are held as they are.
        (c.folder ? picks.folderResult : picks.fileResult) = QStringLiteral("/home/山田/路線①");
        get<QPushButton>(c.button)->click();
        EXPECT_EQ(live.*c.field, QStringLiteral("/home/山田/路線①")) << c.button;
        // Still 1, so the accepted name brought no further message.
        EXPECT_EQ(picks.told.size(), 1) << c.button;
    }
}

TEST_F(OptionDialog, ColourButtonsAndTheCustomColours) {
    // Marks one slot beforehand, to show that the picker gets the dialog's own table and not an
    // empty one.
    dlg.CustomColors()[5] = 0x00050505;
    picks.colourChosen = false;
    get<options::ColourButton>("Command8_1")->click();
    EXPECT_EQ(picks.customSeen[5], 0x00050505u);
    EXPECT_EQ(get<options::ColourButton>("Command8_1")->colour(), 0x00969696u);
    // The fake did write to slot 0, so the picker must have worked on a copy that was dropped on
    // the cancel.
    EXPECT_EQ(dlg.CustomColors()[0], 0u) << "a cancelled dialog leaves the table";

    picks.colourChosen = true;
    picks.colourResult = 0x00123456;
    get<options::ColourButton>("Command8_1")->click();
    EXPECT_EQ(get<options::ColourButton>("Command8_1")->colour(), 0x00123456u);
    // An accepted colour has to arrive in four places: the button, the record, the preview digit
    // and, through the picker's own edit, the table of custom colours.
    EXPECT_EQ(live.DigitUnlitColor, 0x00123456u);
    EXPECT_EQ(dlg.previewDigit()->BaseForeColor(), 0x00123456u);
    EXPECT_EQ(dlg.CustomColors()[0], 0x00ABCDEFu);

    picks.colourResult = 0x00654321;
    get<options::ColourButton>("Command9_2")->click();
    EXPECT_EQ(live.NextIsColor, 0x00654321u);
    EXPECT_EQ(board.tsugiwaColor, 1u) << "shows on the board only after OK";
}

TEST_F(OptionDialog, TypedTextIsInTheRecordAtOnce) {
    // The leading and trailing blanks are there on purpose: the text is kept exactly as typed and
    // is not trimmed.
    get<QLineEdit>("Text2_0")->setText(QStringLiteral("  /with blanks  "));
    EXPECT_EQ(live.FareDataDir, QStringLiteral("  /with blanks  "));
    get<QComboBox>("Combo3")->setCurrentIndex(2);
    EXPECT_EQ(live.StopNameFontMode, 2);
    get<QCheckBox>("chkUseSeiriPrev")->click();
    EXPECT_EQ(live.UseTicketPreview, 1);
    EXPECT_FALSE(get<QGroupBox>("Frame7")->isHidden());
    get<QLineEdit>("txtSeiriPlgDir")->setText(QStringLiteral("p.4SP"));
    // This button empties the path, and the record follows without OK being pressed.
    get<QPushButton>("Command11")->click();
    EXPECT_TRUE(live.TicketPluginPath.isEmpty());
}

}  // namespace

namespace {

using namespace fb;

TEST(OptionDialogLibrary, ColourAndFileDialogsOfTheResourceLibrary) {
    // DialogRig passes no pickers, so the clicks below open the dialogs that the program itself
    // uses.
    DialogRig rig;
    auto* button = rig.dlg.findChild<options::ColourButton*>(QStringLiteral("Command9_0"));
    ASSERT_NE(button, nullptr);
    QStringList seen;
    {
        // Answers dialogs for as long as it is in scope. It has to exist before the click, because
        // the click returns only after its dialog has closed.
        fb::ui::ScopedDialogAnswer answer([&](QDialog& d) {
            seen << d.objectName();
            d.reject();
        });
        button->click();
        rig.dlg.findChild<QPushButton*>(QStringLiteral("cmdSelectSound_1"))->click();
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Qx3ChooseColor"), QStringLiteral("Qx3FileDlg")}));
    // Both dialogs were cancelled, so the colour and the sound name still have their starting
    // values.
    EXPECT_EQ(rig.live.StopNameBackColor, 0x00808080u);
    EXPECT_TRUE(rig.live.ResetSound.isEmpty());

    // Equals the colour chosen below: red is in the lowest byte, so QColor(0x11, 0x22, 0x33) is
    // stored as 0x00332211. A mix-up of red and blue would give 0x00112233.
    rig.dlg.CustomColors()[3] = 0x00332211;
    {
        fb::ui::ScopedDialogAnswer answer([&](QDialog& d) {
            auto* colours = qobject_cast<QColorDialog*>(&d);
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(QColor(0x11, 0x22, 0x33));
            d.accept();
        });
        button->click();
    }
    EXPECT_EQ(rig.live.StopNameBackColor, 0x00332211u);
    EXPECT_EQ(button->colour(), 0x00332211u);
    // Accepting takes over the table that the picker hands back, so an entry that nobody touched
    // must survive the change to Qt colours and back.
    EXPECT_EQ(rig.dlg.CustomColors()[3], 0x00332211u) << "the dialog's custom colours come back";
}

}  // namespace

namespace {

using namespace fb;

// The whole round: options edited in one dialog, written at the end of a run, read into the
// dialog of the next run.
TEST(OptionDialogFile, OptionsSurviveARestart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fareboard.in4"));
    base::RecordingSink messages;
    // Declared outside the block, since it has to outlast the first dialog and serve as the
    // measure for the second.
    settings::SettingsRecord expected;
    {
        DialogRig rig;
        rig.dlg.findChild<QLineEdit*>(QStringLiteral("Text2_0"))->setText(QStringLiteral("/路線/データ"));
        rig.dlg.findChild<QCheckBox*>(QStringLiteral("Check3_3"))->click();
        rig.dlg.findChild<QComboBox*>(QStringLiteral("Combo4_4"))->setCurrentIndex(59);
        rig.dlg.findChild<QRadioButton*>(QStringLiteral("Option3_1"))->click();
        rig.dlg.findChild<QRadioButton*>(QStringLiteral("Option6_0"))->click();
        rig.dlg.findChild<QComboBox*>(QStringLiteral("Combo6"))->setCurrentIndex(1);
        // The custom colours aren't part of the settings record that is compared below, so they
        // get a mark and a check of their own.
        rig.dlg.CustomColors()[16] = 0x00FEDCBA;
        views::SettingsStore io{rig.dlg, rig.board, rig.panel, rig.light, messages};
        io.setFilePath(path);
        ASSERT_TRUE(io.SaveSettingsFile());
        // Copied before the block ends, because the record goes away with the first rig.
        expected = rig.live;
    }
    // A new rig starts from the defaults, so whatever matches below and differs from them must
    // have come from the file.
    DialogRig rig;
    views::SettingsStore io{rig.dlg, rig.board, rig.panel, rig.light, messages};
    io.setFilePath(path);
    ASSERT_TRUE(io.LoadSettingsFile());
    // The sink was used by both runs, so this covers the saving as well as the loading.
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(rig.live, expected);
    EXPECT_EQ(rig.dlg.GetOptionInfo(), expected);
    EXPECT_EQ(rig.dlg.CustomColors()[16], 0x00FEDCBAu);
    EXPECT_EQ(rig.dlg.findChild<QComboBox*>(QStringLiteral("Combo4_4"))->currentText(), QStringLiteral("60"));
    // The click on Check3_3 in the first run is what enables this list. The state isn't stored,
    // but follows from the flag when it is loaded.
    EXPECT_TRUE(rig.dlg.findChild<QComboBox*>(QStringLiteral("Combo4_4"))->isEnabled());
    EXPECT_FALSE(rig.dlg.findChild<QGroupBox*>(QStringLiteral("Frame6_1"))->isHidden());
    // NextIsMode was set to position 1 through Combo6. Loading alone must bring it to the board,
    // without the OK button.
    EXPECT_EQ(rig.board.tsugiwaMode, 1) << "SetProp ran last";
}

}  // namespace

namespace {

using namespace fb;

// A look at every page as the operator sees it, with every dependant switched on (run under a
// display with QT_QPA_PLATFORM=xcb to see real windows).
TEST(OptionDialogLook, DumpEveryPageWhenAsked) {
    const QByteArray dir = qgetenv("FB_OPTION_PNG_DIR");
    // The skip also leaves the test, so an ordinary run writes no files.
    if (dir.isEmpty()) GTEST_SKIP() << "set FB_OPTION_PNG_DIR to write pictures of the pages";
    DialogRig rig;
    settings::SettingsRecord s;
    s.FareDataDir = QStringLiteral("/home/運転士/運賃データ");
    s.AutoTicketNumbers = 1;
    s.select(settings::OptionButton::PanelIndividual);
    // Turns on all four information check boxes at once, so that their lists are pictured enabled.
    s.InfoStopOrderOn = s.InfoTicketNumOn = s.InfoRouteNumOn = s.InfoColumnOn = 1;
    s.InfoColumnIndex = 149;
    s.StopNameFontMode = 2;
    s.NextIsMode = 1;
    s.NextIsFontMode = 3;
    s.UseTicketPreview = 1;
    rig.dlg.SetOptionInfo(s);
    rig.dlg.show();
    const QString out = QString::fromLocal8Bit(dir);
    for (int i = 0; i < 6; ++i) {
        rig.dlg.findChild<QPushButton*>(QStringLiteral("Option1_%1").arg(i))->click();
        // Lets the pending layout and paint events run before the picture is taken, because the
        // click only queues them.
        QApplication::processEvents();
        rig.dlg.grab().save(out + QStringLiteral("/option-page%1.png").arg(i));
    }
    // The loop pictured page 4 with the inner page that was in front at the time. This second
    // picture shows the other one.
    rig.dlg.findChild<QPushButton*>(QStringLiteral("Option1_4"))->click();
    rig.dlg.findChild<QPushButton*>(QStringLiteral("Option5_0"))->click();
    QApplication::processEvents();
    rig.dlg.grab().save(out + QStringLiteral("/option-page4-announce.png"));
    rig.dlg.hide();
}

}  // namespace

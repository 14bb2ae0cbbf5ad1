// The languages of the announcements: the key announce/languages as a file keeps it, what a hand
// may have written there, and the console's switches, the key and the tape showing the same.

#include "announce/AnnounceSettings.h"
#include "announce/AnnouncementTape.h"
#include "app/AnnounceWiring.h"
#include "base/SoundPlayer.h"
#include "console/AnnounceLanguagesBox.h"
#include "console/ConsoleSettings.h"
#include "console/DisplayPage.h"

#include <QCheckBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "support/TestFiles.h"

namespace fb::app {
namespace {

// The tape under test needs a player to be constructed with, but these tests look only at its
// languages, so a request to play does nothing.
struct NoSound final : base::SoundPlayer {
    void PlaySnd(const QString&, const QString&, bool) override {}
};

TEST(AnnounceLanguages, TheListReadsAsTheLanguagesSaidInTheirOrder) {
    struct Case {
        const char* stored;
        QStringList extras;
    };
    // Order, letter case and blanks of the stored text do not matter: "zh-Hant,en,ja" gives en
    // before zh-Hant, and " EN " reads as en. A tag must match whole, so en-GB does not count as
    // en.
    const Case cases[] = {
        {"ja", {}},
        {"ja,en,ko,zh-Hans", {"en", "ko", "zh-Hans"}},
        {"zh-Hant,en,ja", {"en", "zh-Hant"}},
        {"JA, EN , zh-hans", {"en", "zh-Hans"}},
        // Japanese is said whatever the list holds; tags without lines are left unsaid.
        {"en", {"en"}},
        {"ja,fr,en-GB", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Only the form is judged here: "ja,fr,en-GB" passes as a list although no further
        // language comes out of it.
        EXPECT_TRUE(announce::isLanguageList(QString::fromLatin1(c.stored)));
        EXPECT_EQ(announce::extraLanguages(QString::fromLatin1(c.stored)), c.extras);
    }
    EXPECT_EQ(announce::languageList({}), QStringLiteral("ja"));
    // The way back puts ja in front, sorts the rest and drops xx, which is not a known tag.
    EXPECT_EQ(announce::languageList({"zh-Hans", "en", "xx"}), QStringLiteral("ja,en,zh-Hans"));
}

TEST(AnnounceLanguages, AFileKeepsTheListAndWhatAHandGotWrongReadsAsJapaneseAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fareboard.conf"));
    {
        // The block ends this object's life before the path is opened again below, so the second
        // reading depends on what sync() wrote. It also shows that the refused "ja;en" left the
        // earlier list in place.
        console::ConsoleSettings s(path);
        EXPECT_EQ(s.get(announce::keys::kLanguages), QStringLiteral("ja")) << "the default";
        ASSERT_TRUE(s.set(announce::keys::kLanguages, QStringLiteral("ja,en,ko,zh-Hans")));
        EXPECT_FALSE(s.set(announce::keys::kLanguages, QStringLiteral("ja;en"))) << "refused, nothing stored";
        ASSERT_TRUE(s.sync());
    }
    EXPECT_EQ(console::ConsoleSettings(path).get(announce::keys::kLanguages), QStringLiteral("ja,en,ko,zh-Hans"));

    for (const char* wrong : {"", "ja,,en", "ja;en", "ja en", "日本語", ",en"}) {
        SCOPED_TRACE(wrong);
        base::MemoryUserSettings m;
        // setValue goes past the check that set() makes, as an edit by hand would, so get() has to
        // check on reading and fall back to the default.
        m.setValue(announce::keys::kLanguages.key(), QString::fromUtf8(wrong));
        EXPECT_EQ(m.get(announce::keys::kLanguages), QStringLiteral("ja"));
    }
    base::MemoryUserSettings m;
    m.setValue(announce::keys::kLanguages.key(), QString(300, QLatin1Char('a')));
    EXPECT_EQ(m.get(announce::keys::kLanguages), QStringLiteral("ja")) << "an endless list";
}

TEST(AnnounceLanguages, AListWrittenByHandWithoutQuotesReadsAsTheList) {
    // The settings file gives such a value back as several values; quoted, as one text.
    struct Case {
        const char* line;
        const char* list;
    };
    // One bad item spoils the whole list: "ja,,en" reads as "ja", without en being rescued. A good
    // list comes back as text with the blank after the comma gone, and "en" alone gets no ja
    // added.
    const Case cases[] = {
        {"languages=ja,en,zh-Hans", "ja,en,zh-Hans"},
        {"languages=ja, ko", "ja,ko"},
        {"languages=\"ja,en\"", "ja,en"},
        {"languages=en", "en"},
        {"languages=ja,,en", "ja"},
        {"languages=ja,\xe6\x97\xa5", "ja"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new file for each case, so that none reads what an earlier one left.
        const QString path = dir.filePath(QStringLiteral("fareboard%1.conf").arg(++n));
        // The QByteArray has to come first: two plain character pointers cannot be joined with +.
        fbtest::writeFile(path, QByteArray("[announce]\n") + c.line + "\n");
        EXPECT_EQ(announce::storedLanguages(console::ConsoleSettings(path)).toStdString(), c.list);
    }
}

class AnnounceSwitches : public ::testing::Test {
protected:
    // Finds a switch by its object name, which ends in the language tag. The result is null if
    // there is no such switch, and make() must have run before.
    QCheckBox* box(const char* language) {
        return wiring->box().findChild<QCheckBox*>(QStringLiteral("announce_") + QString::fromLatin1(language));
    }
    // Kept out of SetUp so that a test can store a list first and see what the wiring makes of it
    // at the start.
    void make() { wiring = std::make_unique<AnnounceWiring>(settings, tape, page); }

    base::MemoryUserSettings settings;
    settings::SettingsRecord options;
    NoSound sound;
    announce::AnnouncementTape tape{options, sound};
    console::DisplayPage page{QSize(612, 347)};
    // Declared last and so destroyed first, while the settings, tape and page it was given still
    // exist.
    std::unique_ptr<AnnounceWiring> wiring;
};

TEST_F(AnnounceSwitches, ShowTheKeyAndSetItAndTheTape) {
    settings.set(announce::keys::kLanguages, QStringLiteral("ja,ko"));
    make();
    ASSERT_TRUE(page.isAncestorOf(&wiring->box())) << "a group on the page 「表示」";
    ASSERT_TRUE(box("ja") && box("en") && box("ko") && box("zh-Hans") && box("zh-Hant"));
    EXPECT_TRUE(box("ja")->isChecked());
    EXPECT_FALSE(box("ja")->isEnabled()) << "Japanese is always said";
    EXPECT_FALSE(box("en")->isChecked());
    EXPECT_TRUE(box("ko")->isChecked());
    // The tape is given only what follows the Japanese line, so "ja,ko" in the key is just ko
    // here.
    EXPECT_EQ(tape.languages(), QStringList{"ko"});

    // Clicked in the reverse of the expected order: the key lists en before zh-Hans all the same,
    // and keeps the ko that was already on.
    box("zh-Hans")->click();
    box("en")->click();
    EXPECT_EQ(settings.get(announce::keys::kLanguages), QStringLiteral("ja,en,ko,zh-Hans"));
    EXPECT_EQ(tape.languages(), (QStringList{"en", "ko", "zh-Hans"}));
    box("ko")->click();
    EXPECT_EQ(settings.get(announce::keys::kLanguages), QStringLiteral("ja,en,zh-Hans"));
    EXPECT_EQ(tape.languages(), (QStringList{"en", "zh-Hans"}));

    // A change of the key from elsewhere shows on the switches.
    settings.set(announce::keys::kLanguages, QStringLiteral("ja"));
    EXPECT_FALSE(box("en")->isChecked());
    EXPECT_FALSE(box("zh-Hans")->isChecked());
    EXPECT_EQ(tape.languages(), QStringList());
}

TEST_F(AnnounceSwitches, AHandWrittenListIsShownAndSaid) {
    // Stored as several values, the shape an unquoted list has when read from a file, and not as
    // one text.
    settings.setValue(announce::keys::kLanguages.key(), QStringList{"ja", "en", "zh-Hans"});
    make();
    EXPECT_TRUE(box("en")->isChecked());
    EXPECT_TRUE(box("zh-Hans")->isChecked());
    EXPECT_FALSE(box("ko")->isChecked());
    EXPECT_EQ(tape.languages(), (QStringList{"en", "zh-Hans"}));
}

TEST_F(AnnounceSwitches, ADefaultStartSaysJapaneseAlone) {
    make();
    for (const char* l : {"en", "ko", "zh-Hans", "zh-Hant"}) EXPECT_FALSE(box(l)->isChecked()) << l;
    EXPECT_EQ(tape.languages(), QStringList());
    // The raw value is asked for because get() would answer "ja" whether or not the key had been
    // written.
    EXPECT_FALSE(settings.value(announce::keys::kLanguages.key()).isValid()) << "nothing written by showing it";
}

}  // namespace
}  // namespace fb::app

// The seed's relative names become absolute ones against the seed's folder.

#include "settings/SettingsSeed.h"

#include <gtest/gtest.h>

#include <set>

#include "support/QtPrint.h"

namespace {

using namespace fb;

TEST(SettingsSeed, RelativeNamesAreMadeAbsoluteAgainstTheSeedsFolder) {
    const struct {
        const char* dir;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/usr/share/fareboard", "samples", "/usr/share/fareboard/samples"},
        {"/usr/share/fareboard/", "./samples/chime.wav", "/usr/share/fareboard/samples/chime.wav"},
        {"/usr/share/fareboard", "../fareboard/x.wav", "/usr/share/fareboard/x.wav"},
        {"/opt/路線 バス/share", "samples/a.wav", "/opt/路線 バス/share/samples/a.wav"},
        {"/usr/share/fareboard", "/srv/routes", "/srv/routes"},  // absolute: kept
        {"/usr/share/fareboard", "", ""},                        // no file: kept empty
        // A folder the settings file cannot hold would come back as "?": the name stays.
        {"/home/müller/share", "samples", "samples"},
    };
    for (const auto& c : cases) {
        settings::settingsfile::Contents seed;
        for (QString* n : settings::settingsfile::fileNames(seed.settings)) *n = QString::fromUtf8(c.name);
        seed.settings.TicketFixedDate = QStringLiteral("2020/01/02");
        const settings::settingsfile::Contents user = settings::settingsfile::fromSeed(seed, QString::fromUtf8(c.dir));
        settings::SettingsRecord s = user.settings;
        for (QString* n : settings::settingsfile::fileNames(s))
            EXPECT_EQ(*n, QString::fromUtf8(c.expected)) << c.dir << " " << c.name;
        EXPECT_EQ(s.TicketFixedDate, QStringLiteral("2020/01/02"));
    }
}

// Every text of the file but the fixed date names a file or a folder, each once.
TEST(SettingsSeed, FileNamesAreTheTextsButTheFixedDate) {
    settings::SettingsRecord s;
    const auto names = settings::settingsfile::fileNames(s);
    const std::set<const QString*> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_EQ(distinct.count(&s.TicketFixedDate), 0u);
    EXPECT_EQ(settings::settingsfile::kFileNameRows + 1, settings::settingsfile::kTextRows);
}

}  // namespace

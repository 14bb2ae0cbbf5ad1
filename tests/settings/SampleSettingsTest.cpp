#include "SampleSettings.h"

#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using namespace fb;

TEST(SampleSettings, ShowTheSampleOff) {
    const settingsfile::Contents c = sampleini::sampleSettings(QStringLiteral("/tmp/x/../samples"));
    const SettingsRecord& s = c.settings;
    EXPECT_EQ(s.FareDataDir, QStringLiteral("/tmp/samples"));
    EXPECT_EQ(s.AnnounceDataDir, s.FareDataDir);
    EXPECT_EQ(s.AutoTicketNumbers, 1);
    EXPECT_GT(s.NextIsMode, 0);
    EXPECT_TRUE(s.isSelected(OptionButton::StepSoundByColumn));
    EXPECT_EQ(s.StepSoundColumn, 59);
    EXPECT_EQ(s.UseTicketPreview, 1);
    EXPECT_EQ(s.TicketPluginPath, QStringLiteral("/tmp/samples/nagisa-barcode.4SP"));
    for (const QString* p : {&s.RouteSetSound, &s.ResetSound, &s.StepSound, &s.StepSound1, &s.StepSound2, &s.StepSound3,
                             &s.PreAnnounceSound, &s.PreAnnounceSound1, &s.PreAnnounceSound2, &s.PreAnnounceSound3}) {
        EXPECT_TRUE(p->endsWith(QStringLiteral(".wav")));
        EXPECT_FALSE(p->contains(QLatin1Char('/')));
    }
    // Every group keeps exactly one selected button.
    const SettingsRecord defaults;
    EXPECT_EQ(s.PanelAuto, defaults.PanelAuto);
    EXPECT_EQ(s.StepSoundAlways + s.StepSoundByColumn, -1);
    EXPECT_EQ(settingsfile::decode(settingsfile::encode(c)).contents.settings, s);
}

TEST(SampleSettings, PanelInTheBottomRightCornerOfTheScreen) {
    const auto c = sampleini::sampleSettings(QStringLiteral("/tmp"), QRect(0, 0, 1280, 1024));
    // The panel's outer width and client height in twips, ending at the screen's edges.
    EXPECT_EQ(c.ctrl.PanelLeft, 1280 * 15 - 5385);
    EXPECT_EQ(c.ctrl.PanelTop, 1024 * 15 - 2595);
    EXPECT_EQ(c.form.BoardLeft, 0);
    const auto beside = sampleini::sampleSettings(QStringLiteral("/tmp"));
    EXPECT_GE(beside.ctrl.PanelLeft, 612 * 15);
}

}  // namespace

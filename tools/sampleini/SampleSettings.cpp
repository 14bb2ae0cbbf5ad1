#include "SampleSettings.h"

#include "base/Cp932.h"

#include <QDir>
#include <QFileInfo>

namespace fb::sampleini {

settings::settingsfile::Contents sampleSettings(const QString& settingsFile, const QString& sampleDir,
                                                SampleNames names, const QRect& screen) {
    settings::settingsfile::Contents c;
    settings::SettingsRecord& s = c.settings;
    const QString absolute = QDir::cleanPath(QDir(sampleDir).absolutePath());
    QString relative = QDir(QFileInfo(settingsFile).absolutePath()).relativeFilePath(absolute);
    if (relative.isEmpty()) relative = QStringLiteral(".");
    // The settings file holds CP932 only: a folder it cannot hold (a clone under /home/müller, say)
    // would come back as "?". The program is then started in the sample folder, which "." names.
    const QString dir = names == SampleNames::Seed             ? relative
                        : base::cp932::representable(absolute) ? absolute
                                                               : QStringLiteral(".");
    const QString sounds = base::cp932::representable(relative) ? relative : absolute;
    const auto sound = [&](const char* name) { return sounds + QLatin1Char('/') + QLatin1String(name); };
    s.FareDataDir = dir;
    s.AnnounceDataDir = dir;
    s.AutoTicketNumbers = 1;

    s.NextIsMode = 1;  // 「次は」 with a small 「は」
    s.NextIsFontMode = 0;
    s.StopNameFontMode = 0;

    s.RouteSetSound = sound("route-set.wav");
    s.ResetSound = sound("key.wav");
    s.StepSound = sound("step.wav");
    s.select(settings::OptionButton::StepSoundByColumn);
    s.StepSoundColumn = 59;  // data column 60
    s.StepSound1 = sound("step1.wav");
    s.StepSound2 = sound("step2.wav");
    s.StepSound3 = sound("step3.wav");
    s.PreAnnounceSound = sound("chime.wav");
    s.PreAnnounceSound1 = sound("pre1.wav");
    s.PreAnnounceSound2 = sound("pre2.wav");
    s.PreAnnounceSound3 = sound("pre3.wav");

    // The ticket preview with the barcode sample; the pane itself opens with >>.
    s.UseTicketPreview = 1;
    s.TicketPluginPath = dir + QStringLiteral("/nagisa-barcode.4SP");

    // The board at the top left and the panel in the bottom-right corner of the screen, as a start
    // without a file places them; without a known screen the panel sits beside the board.
    c.form = {0, 0};
    c.ctrl.EntryPanel = 0;
    c.ctrl.ScrollSpeed = 150;  // 1.5 pixels a step, 96 pixels a second
    c.ctrl.ScrollInterval = 1000;
    if (screen.isValid()) {
        c.ctrl.PanelLeft = (screen.right() + 1) * base::kTwipsPerPixel - settings::kPanelClosedWidthTwips;
        c.ctrl.PanelTop = (screen.bottom() + 1) * base::kTwipsPerPixel - settings::kPanelClientHeightTwips;
    } else {
        c.ctrl.PanelLeft = 9180 + 150;
        c.ctrl.PanelTop = 0;
    }
    return c;
}

}  // namespace fb::sampleini

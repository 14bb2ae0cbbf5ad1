/*
 * Carries the state of the options, the board and the panel to and from one settings file. Saving
 * gathers a Contents record from the three views, encodes it and writes the bytes; loading reads
 * and decodes the bytes, then pushes the values back through the same views. Reading comes before
 * the first change to a view, so a missing or failed file leaves them all as they were. The views,
 * the backlight and the message sink are held by reference and must outlive the store.
 */
#include "views/SettingsStore.h"

#include "base/Messages.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileIo.h"
#include "views/Backlight.h"
#include "views/BoardView.h"
#include "views/PanelView.h"

namespace fb::views {

SettingsStore::SettingsStore(OptionsPort& options, BoardView& board, PanelView& panel, Backlight& backlight,
                             base::MessageSink& messages)
    : options_(options), board_(board), panel_(panel), backlight_(backlight), messages_(messages),
      path_(settings::settingsfile::defaultPath()) {}

bool SettingsStore::SaveSettingsFile() {
    settings::settingsfile::Contents c;
    // Cells count from 1 and the array from 0, so cell 1 is kept in digits[0].
    for (int t = 1; t <= settings::kFareCells; ++t) c.digits[static_cast<size_t>(t - 1)] = board_.digitFormat(t);
    c.settings = options_.GetOptionInfo();
    c.ctrl = panel_.GetCtrlDataInfo();
    c.form = board_.GetFormInfo();
    c.customColors = options_.CustomColors();
    const QByteArray bytes = settings::settingsfile::encode(c);

    QString error;
    if (settings::writeSettingsBytes(path_, bytes, &error)) return true;
    messages_.showMessage(error);
    return false;
}

bool SettingsStore::LoadSettingsFile() {
    QByteArray bytes;
    QString error;
    switch (settings::readSettingsBytes(path_, bytes, &error)) {
    case settings::SettingsRead::Missing: return false;
    case settings::SettingsRead::Failed: messages_.showMessage(error); return false;
    case settings::SettingsRead::Read: break;
    }
    const settings::settingsfile::Contents c = settings::settingsfile::decode(bytes).contents;
    // CustomColors returns a reference, so this assignment writes into the options' own table.
    options_.CustomColors() = c.customColors;

    const settings::SettingsRecord& s = c.settings;
    // Value " ": the cells show nothing until a route is set.
    for (int t = 1; t <= settings::kFareCells; ++t) {
        board_.setDigitFormat(t, c.digits[static_cast<size_t>(t - 1)]);
        board_.writeCell(t, QStringLiteral(" "));
    }
    board_.setDigitColours(s.DigitBackColor, s.DigitUnlitColor, s.DigitLitColor);

    board_.setStopNameBackColor(s.StopNameBackColor);
    board_.setStopNameForeColor(s.StopNameForeColor);
    board_.setNextIsMode(s.NextIsMode);
    board_.setNextIsColor(s.NextIsColor);
    board_.setNextIsBold(s.NextIsBold != 0);
    board_.setNextIsFontMode(s.NextIsFontMode);

    // The values, then all options, each apply the backlight: one failing picture, one message.
    backlight_.asOneOperation([&] {
        options_.SetOptionInfo(s);
        panel_.SetCtrlDataInfo(c.ctrl);
        board_.SetFormInfo(c.form);
        // Takes no record, so it has to follow SetOptionInfo.
        options_.SetProp();
    });
    return true;
}

}  // namespace fb::views

#pragma once
// The control panel as route operation, the options and the settings file drive it. The panel
// window implements it; tests put their own in its place.

#include "settings/Records.h"

#include <QString>

#include <cstdint>

namespace fb::views {

// What a board update hands the ticket drawing.
struct TicketDrawArgs {
    QString pluginPath;
    QString stopName;
    QString dateText;
    QString timeText;  // hh:mm:ss
    std::int32_t routeNumber = 0;
    std::int16_t ticketNumber = 0;
    std::int16_t row = 0;
    std::int16_t companyIndex = -1;
};

class PanelView {
public:
    virtual ~PanelView() = default;

    // Read at every board update: the late-night switch 「深夜料金」 and the company chosen in the
    // preview's list (-1 while none is).
    virtual bool lateNight() const = 0;
    virtual std::int16_t companyIndex() const = 0;

    // What the keypad's route and section displays show.
    virtual void showKeypadEntry(const QString& route, const QString& section) = 0;
    // After the first route setting: the stepping buttons and the display clear become usable.
    virtual void enableStepping() = 0;
    // Display clear: the route entry, the stepping buttons and the scroll group are locked, or
    // usable again. (The tape group follows the tape's own state.)
    virtual void lockForDisplayClear(bool locked) = 0;

    // The ticket preview: blanked, drawn by the plug-in, sized to the plug-in's ticket; the
    // company list emptied, or given the plug-in's names (the chosen entry stays as it was).
    virtual void clearPreview() = 0;
    virtual void drawPreview(const TicketDrawArgs& args) = 0;
    virtual void setPreviewSize(int width, int height) = 0;
    virtual void clearCompanies() = 0;
    virtual void addCompanies(const QString& pluginPath) = 0;

    // The pressed backlight button: 0 OFF, 1 ON1, 2 ON2, -1 none.
    virtual int backlightIndex() const = 0;

    // What the settings file keeps of the panel.
    virtual settings::CtrlDataRecord GetCtrlDataInfo() const = 0;
    virtual void SetCtrlDataInfo(const settings::CtrlDataRecord& data) = 0;
};

}  // namespace fb::views

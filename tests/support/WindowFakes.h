/*
 * Lets a test drive code written against BoardView, PanelView and OptionsPort, then check both the
 * values it left behind and the order of its calls. Each fake writes to a string list that the
 * test owns and must keep alive; fakes given the same list interleave their entries into one
 * sequence. The board merges runs of the same call, while the panel and the options append an
 * entry for each call they log. The options fake hands its record and its backlight to the real
 * SetProp, whose board calls then land on the board it was built with.
 */
#pragma once
// Board, panel and options stand-ins that keep what they were given and log the order of calls.

#include "base/Messages.h"
#include "ticket/TicketPlugin.h"
#include "views/ApplyOptions.h"
#include "views/Backlight.h"
#include "views/BoardView.h"
#include "views/PanelView.h"
#include "views/SettingsStore.h"

#include <QComboBox>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <map>

namespace fbtest {

using fb::base::Colour;

// The defaulted comparison is what lets FakeBoard compare whole arrays of these.
struct DigitColours {
    Colour back = 0, baseFore = 0, degitFore = 0;
    bool operator==(const DigitColours&) const = default;
};

class FakeBoard : public fb::views::BoardView {
public:
    explicit FakeBoard(QStringList& log) : log_(log) {}

    void writeCell(int t, const QVariant& v) override {
        cells[static_cast<size_t>(t)] = v;
        // This mark sticks: a later value does not take it back, so a test can see that a cell was
        // blanked on the way to its final content. Only a single space counts, not an empty
        // string.
        if (v == QVariant(QStringLiteral(" "))) blank[static_cast<size_t>(t)] = true;
        note("writeCell");
    }
    // An unlit cell gets an empty string rather than a space, so the lamp test never sets the
    // blank mark.
    void lampTestCell(int t, bool lit) override {
        cells[static_cast<size_t>(t)] = lit ? QVariant(QStringLiteral("8888")) : QVariant(QString());
        note("lampTestCell");
    }
    void showStopName(const QString& name) override {
        stopName = name;
        note("showStopName");
    }
    std::int16_t nextIsMode() const override { return tsugiwaMode; }
    void stopClock() override { note("stopClock"); }
    void restartClockIfShown() override { note("restartClock"); }
    // Slot 0 belongs to no caption and stays false; the loops over 1 to 50 leave it alone here and
    // in the colour setters.
    void setCaptionsVisible(bool v) override {
        captionVisible.fill(false);
        for (int t = 1; t <= 50; ++t) captionVisible[static_cast<size_t>(t)] = v;
        note("visible");
    }
    void setCaptionColour(Colour c) override {
        for (int t = 1; t <= 50; ++t) captionColour[static_cast<size_t>(t)] = c;
        note("captionColour");
    }
    void SeirikenNumSet(std::int16_t style, std::int16_t pad) override {
        numberStyle = style;
        numberPad = pad;
        note("SeirikenNumSet");
    }
    // The same three colours go to the 50 fare cells and to both time cells, under a single log
    // entry.
    void setDigitColours(Colour b, Colour u, Colour l) override {
        for (int t = 1; t <= 50; ++t) fare[static_cast<size_t>(t)] = {b, u, l};
        time = {DigitColours{b, u, l}, DigitColours{b, u, l}};
        note("digitColours");
    }
    // The log entry differs from the method name here and in the setters below; a test has to look
    // for the logged spelling, such as "ChimeiBackColor".
    void setStopNameBackColor(Colour c) override {
        chimeiBack = c;
        note("ChimeiBackColor");
    }
    void setStopNameForeColor(Colour c) override {
        chimeiFore = c;
        note("ChimeiForeColor");
    }
    void setStopNameFontMode(std::int16_t m) override {
        chimeiFontMode = m;
        note("ChimeiFontMode");
    }
    void setStopNameBold(bool b) override {
        chimeiBold = b;
        note("ChimeiFontBold");
    }
    void setNextIsMode(std::int16_t m) override {
        tsugiwaMode = m;
        note("TsugiwaMode");
    }
    void setNextIsColor(Colour c) override {
        tsugiwaColor = c;
        note("TsugiwaColor");
    }
    void setNextIsFontMode(std::int16_t m) override {
        tsugiwaFontMode = m;
        note("TsugiwaFontMode");
    }
    void setNextIsBold(bool b) override {
        tsugiwaBold = b;
        note("TsugiwaBold");
    }
    // The list keeps repeated states that the log would merge: two calls in a row give two numbers
    // here but one "builtInPanel".
    void showBuiltInPanel(int state) override {
        panels.append(state);
        note("builtInPanel");
    }
    // The test sets pictureResult beforehand to choose the answer; the path is kept whatever that
    // answer is.
    int showPanelPicture(const QString& path) override {
        pictures.append(path);
        note("panelPicture");
        return pictureResult;
    }
    fb::settings::FormInfoRecord GetFormInfo() const override { return form; }
    void SetFormInfo(const fb::settings::FormInfoRecord& f) override {
        form = f;
        note("SetFormInfo");
    }
    fb::settings::DigitFormat digitFormat(int t) const override { return formats[static_cast<size_t>(t)]; }
    void setDigitFormat(int t, const fb::settings::DigitFormat& f) override {
        formats[static_cast<size_t>(t)] = f;
        // Counts each call, which the log cannot show because it merges runs.
        ++formatsSet;
        note("digitFormat");
    }

    // With 51 slots, numbers 1 to 50 index directly; the methods do not check the range.
    std::array<bool, 51> captionVisible{};
    std::array<Colour, 51> captionColour{};
    // Starting at -99 here, and at 1 for the colours below, lets a test tell a setter that was
    // never called from one that passed 0.
    std::int16_t numberStyle = -99, numberPad = -99;
    std::array<DigitColours, 51> fare{};
    std::array<DigitColours, 2> time{};
    Colour chimeiBack = 1, chimeiFore = 1, tsugiwaColor = 1;
    std::int16_t chimeiFontMode = -99, tsugiwaMode = -99, tsugiwaFontMode = -99;
    bool chimeiBold = false, tsugiwaBold = false;
    fb::settings::FormInfoRecord form;
    std::array<fb::settings::DigitFormat, 51> formats{};
    std::array<bool, 51> blank{};
    std::array<QVariant, 51> cells{};
    QString stopName;
    int formatsSet = 0;
    QList<int> panels;      // built-in panel pictures shown, by backlight state
    QStringList pictures;   // user pictures asked for
    int pictureResult = 0;  // what showing a user picture answers

    // Compares the look that the settings give the board and leaves out the cell contents, blank
    // marks, stop name, picture lists and counters. Two boards are therefore equal when they end
    // up the same, even if the calls came in another order or number.
    bool operator==(const FakeBoard& o) const {
        return captionVisible == o.captionVisible && captionColour == o.captionColour && numberStyle == o.numberStyle &&
               numberPad == o.numberPad && fare == o.fare && time == o.time && chimeiBack == o.chimeiBack &&
               chimeiFore == o.chimeiFore && tsugiwaColor == o.tsugiwaColor && chimeiFontMode == o.chimeiFontMode &&
               tsugiwaMode == o.tsugiwaMode && tsugiwaFontMode == o.tsugiwaFontMode && chimeiBold == o.chimeiBold &&
               tsugiwaBold == o.tsugiwaBold && form == o.form && formats == o.formats;
    }

private:
    // Runs of the same call are logged once, so that the log shows the order of the steps.
    void note(const char* what) {
        const QString w = QString::fromLatin1(what);
        // Only the last entry is compared: fifty writeCell calls in a row log one line, but
        // writeCell, digitFormat, writeCell logs three. An entry from another fake on the same
        // list also ends a run.
        if (log_.isEmpty() || log_.last() != w) log_.append(w);
    }
    QStringList& log_;
};

class FakePanel : public fb::views::PanelView {
public:
    explicit FakePanel(QStringList& log) : log_(log) {}
    bool lateNight() const override { return night; }
    // Gives -1 while no company is chosen.
    std::int16_t companyIndex() const override { return static_cast<std::int16_t>(companies.currentIndex()); }
    // Not logged, and only the latest entry is kept.
    void showKeypadEntry(const QString& route, const QString& section) override {
        keypadRoute = route;
        keypadSection = section;
    }
    void enableStepping() override { log_.append(QStringLiteral("enableStepping")); }
    // The flag is formatted as a number, giving "locked=1" or "locked=0".
    void lockForDisplayClear(bool locked) override { log_.append(QStringLiteral("locked=%1").arg(locked)); }
    void clearPreview() override { log_.append(QStringLiteral("clearPreview")); }
    void drawPreview(const fb::views::TicketDrawArgs& a) override {
        drawn = a;
        log_.append(QStringLiteral("drawPreview"));
    }
    void setPreviewSize(int w, int h) override { previewSize = QSize(w, h); }
    void clearCompanies() override { companies.clear(); }
    // Fills the box through the real plug-in function, which appends; clearCompanies() has to come
    // first when the names should be replaced.
    void addCompanies(const QString& path) override { fb::ticket::QX4_SetCorpAddList(path, &companies); }
    int backlightIndex() const override { return pressed; }
    fb::settings::CtrlDataRecord GetCtrlDataInfo() const override { return ctrl; }
    void SetCtrlDataInfo(const fb::settings::CtrlDataRecord& c) override {
        ctrl = c;
        log_.append(QStringLiteral("SetCtrlDataInfo"));
    }

    int pressed = 0;
    bool night = false;
    // A real widget, so a QApplication must exist before a FakePanel is built.
    QComboBox companies;
    QSize previewSize{-1, -1};
    fb::settings::CtrlDataRecord ctrl;
    fb::views::TicketDrawArgs drawn;
    QString keypadRoute, keypadSection;

private:
    QStringList& log_;
};

// The options as a plain record, with the backlight that reads it; SetProp applies it through the
// real SetProp.
class FakeOptions : public fb::views::OptionsPort {
public:
    FakeOptions(QStringList& log, fb::views::BoardView& board, const fb::views::PanelView& panel,
                fb::base::MessageSink& messages)
        : backlight(settings, board, panel, messages), log_(log), board_(board) {}
    fb::settings::SettingsRecord GetOptionInfo() override { return settings; }
    // Only stores the record; the board sees nothing of it until SetProp().
    void SetOptionInfo(const fb::settings::SettingsRecord& s) override {
        settings = s;
        log_.append(QStringLiteral("SetOptionInfo"));
    }
    void SetProp() override {
        // Logged before the work, so on a shared list this entry stands ahead of the board calls
        // it causes.
        log_.append(QStringLiteral("SetProp"));
        fb::views::SetProp(settings, board_, backlight);
    }
    fb::base::CustomColorTable& CustomColors() override { return custom; }

    // Must stay declared before backlight: members are built in declaration order, and backlight
    // is constructed from this record.
    fb::settings::SettingsRecord settings;
    fb::base::CustomColorTable custom{};
    fb::views::Backlight backlight;

private:
    QStringList& log_;
    fb::views::BoardView& board_;
};

}  // namespace fbtest

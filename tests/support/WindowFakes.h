#pragma once
// Board, panel and options stand-ins that keep what they were given and log the order of calls.

#include "settings/ApplyOptions.h"
#include "settings/BoardProps.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <map>

namespace fbtest {

using fb::Colour;

struct DigitColours {
    Colour back = 0, baseFore = 0, degitFore = 0;
    bool operator==(const DigitColours&) const = default;
};

class FakeBoard : public fb::BoardProps {
public:
    explicit FakeBoard(QStringList& log) : log_(log) {}

    void setSeiriNumVisible(int t, bool v) override { captionVisible[static_cast<size_t>(t)] = v; note("visible"); }
    void setSeiriNumForeColor(int t, Colour c) override { captionColour[static_cast<size_t>(t)] = c; note("captionColour"); }
    void SeirikenNumSet(std::int16_t style, std::int16_t pad) override {
        numberStyle = style;
        numberPad = pad;
        note("SeirikenNumSet");
    }
    void setDigitColours(fb::DigitId id, Colour b, Colour u, Colour l) override {
        (id.kind == fb::DigitId::Fare ? fare[static_cast<size_t>(id.index)] : time[static_cast<size_t>(id.index)]) = {b, u, l};
        note(id.kind == fb::DigitId::Fare ? "digitColours" : "timeColours");
    }
    void setChimeiBackColor(Colour c) override { chimeiBack = c; note("ChimeiBackColor"); }
    void setChimeiForeColor(Colour c) override { chimeiFore = c; note("ChimeiForeColor"); }
    void setChimeiFontMode(std::int16_t m) override { chimeiFontMode = m; note("ChimeiFontMode"); }
    void setChimeiFontBold(bool b) override { chimeiBold = b; note("ChimeiFontBold"); }
    void setTsugiwaMode(std::int16_t m) override { tsugiwaMode = m; note("TsugiwaMode"); }
    void setTsugiwaColor(Colour c) override { tsugiwaColor = c; note("TsugiwaColor"); }
    void setTsugiwaFontMode(std::int16_t m) override { tsugiwaFontMode = m; note("TsugiwaFontMode"); }
    void setTsugiwaBold(bool b) override { tsugiwaBold = b; note("TsugiwaBold"); }
    fb::FormInfoRecord GetFormInfo() const override { return form; }
    void SetFormInfo(const fb::FormInfoRecord& f) override { form = f; note("SetFormInfo"); }
    fb::DigitFormat digitFormat(int t) const override { return formats[static_cast<size_t>(t)]; }
    void setDigitFormat(int t, const fb::DigitFormat& f) override { formats[static_cast<size_t>(t)] = f; ++formatsSet; note("digitFormat"); }
    void setDigitBlank(int t) override { blank[static_cast<size_t>(t)] = true; note("digitBlank"); }

    std::array<bool, 51> captionVisible{};
    std::array<Colour, 51> captionColour{};
    std::int16_t numberStyle = -99, numberPad = -99;
    std::array<DigitColours, 51> fare{};
    std::array<DigitColours, 2> time{};
    Colour chimeiBack = 1, chimeiFore = 1, tsugiwaColor = 1;
    std::int16_t chimeiFontMode = -99, tsugiwaMode = -99, tsugiwaFontMode = -99;
    bool chimeiBold = false, tsugiwaBold = false;
    fb::FormInfoRecord form;
    std::array<fb::DigitFormat, 51> formats{};
    std::array<bool, 51> blank{};
    int formatsSet = 0;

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
        if (log_.isEmpty() || log_.last() != w) log_.append(w);
    }
    QStringList& log_;
};

class FakePanel : public fb::PanelProps {
public:
    explicit FakePanel(QStringList& log) : log_(log) {}
    bool backlightPressed(int i) const override { return pressed == i; }
    void Option4_Click(int i) override {
        clicks.append(i);
        log_.append(QStringLiteral("Option4_Click"));
    }
    fb::CtrlDataRecord GetCtrlDataInfo() const override { return ctrl; }
    void SetCtrlDataInfo(const fb::CtrlDataRecord& c) override {
        ctrl = c;
        log_.append(QStringLiteral("SetCtrlDataInfo"));
    }
    QComboBox* companyList() override { return &companies; }
    void setPreviewSize(int w, int h) override { previewSize = QSize(w, h); }

    int pressed = 0;
    QComboBox companies;
    QSize previewSize{-1, -1};
    QList<int> clicks;
    fb::CtrlDataRecord ctrl;

private:
    QStringList& log_;
};

// The options as a plain record; SetProp applies it through the real SetProp.
class FakeOptions : public fb::OptionsPort {
public:
    FakeOptions(QStringList& log, fb::BoardProps& board, fb::PanelProps& panel) : log_(log), board_(board), panel_(panel) {}
    fb::SettingsRecord GetOptionInfo() override { return settings; }
    void SetOptionInfo(const fb::SettingsRecord& s) override {
        settings = s;
        log_.append(QStringLiteral("SetOptionInfo"));
    }
    void SetProp() override {
        log_.append(QStringLiteral("SetProp"));
        fb::SetProp(settings, board_, panel_);
    }
    fb::CustomColorTable& CustomColors() override { return custom; }

    fb::SettingsRecord settings;
    fb::CustomColorTable custom{};

private:
    QStringList& log_;
    fb::BoardProps& board_;
    fb::PanelProps& panel_;
};

}  // namespace fbtest

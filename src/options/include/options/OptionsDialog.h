#pragma once
// The options dialog. Its controls edit the live settings record in place: a change is in the
// record at once, and OK applies everything to the board. There is no cancel.

#include "controls/segment/SegmentDisplay.h"
#include "options/OptionPickers.h"
#include "views/SettingsStore.h"

#include <QDialog>
#include <QPushButton>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class QRadioButton;

namespace fb {

// A push button that shows its colour as its background and holds the option in it.
class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(QWidget* parent = nullptr);
    Colour colour() const { return colour_; }
    void setColour(Colour c);

signals:
    void colourChanged(fb::Colour c);

private:
    Colour colour_ = 0;
};

class OptionsDialog : public QDialog, public OptionsPort {
    Q_OBJECT
public:
    OptionsDialog(SettingsRecord& live, BoardView& board, PanelView& panel, Backlight& backlight,
                  QWidget* parent = nullptr, OptionPickers pickers = OptionPickers::standard());
    ~OptionsDialog() override;

    // OptionsPort
    SettingsRecord GetOptionInfo() override;
    void SetOptionInfo(const SettingsRecord& s) override;
    void SetProp() override;
    CustomColorTable& CustomColors() override { return customColors_; }

    void AddComboItem();
    QString GetPathString();
    void GetBtnColor(ColourButton* button);

    // The ticket plug-in at path onto page 5 and the control panel: capability lines, notes,
    // preview size, company names (appended). 2 when the path names a usable plug-in, else 0 and
    // nothing changes. Replaceable, so that tests of the other pages need no plug-in files.
    std::function<int(const QString& path)> SetPlgin = [this](const QString& path) { return loadPlugin(path); };
    // Command1: choose a plug-in file; a file that is no plug-in gets a message and changes nothing.
    void choosePlugin();

    SegmentDisplay* previewDigit() const { return M_Degit1_; }

public slots:
    void reject() override;  // no cancel: Esc and the window's close do nothing

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Row {
        std::function<void(const SettingsRecord& from)> copyIn;  // into the live record
        std::function<void()> toControl;
        std::function<void()> fromControl;
    };

    void buildPage0(QWidget* page);
    void buildPage1(QWidget* page);
    void buildPage2(QWidget* page);
    void buildPage3(QWidget* page);
    void buildPage4(QWidget* page);
    void buildPage5(QWidget* page);

    void bindText(int row, QLineEdit* e, QString& (*field)(SettingsRecord&));
    void bindLabel(int row, QLabel* l, QString& (*field)(SettingsRecord&));
    void bindCheck(int row, QCheckBox* c, std::int16_t& (*field)(SettingsRecord&));
    void bindOption(int row, QRadioButton* o, std::int16_t& (*field)(SettingsRecord&));
    void bindList(int row, QComboBox* c, std::int16_t& (*field)(SettingsRecord&));
    void bindColour(int row, ColourButton* b, Colour& (*field)(SettingsRecord&));
    void loadRows(const SettingsRecord& from, int first, int last);

    void showPage(int i);
    void showSoundPage(int i);
    void pickFile(QLineEdit* target, const QString& filter, const QString& title);
    // False, after telling the operator, when the settings file cannot hold path.
    bool fitsSettingsFile(const QString& path);
    void updatePreviewDigit();
    void applyPanelFrames();
    int loadPlugin(const QString& path);
    void applyPreviewFrames();

    SettingsRecord& s_;
    BoardView& board_;
    PanelView& panel_;
    Backlight& backlight_;
    OptionPickers pickers_;
    CustomColorTable customColors_{};
    std::array<Row, SettingsRecord::kRowCount + 1> rows_{};  // 1..65

    std::array<QPushButton*, 6> Option1_{};
    std::array<QGroupBox*, 6> Frame1_{};
    std::array<QPushButton*, 2> Option5_{};
    std::array<QGroupBox*, 2> Frame2_{};
    std::array<QGroupBox*, 3> Frame6_{};
    std::array<QComboBox*, 5> Combo4_{};
    std::array<QCheckBox*, 5> Check3_{};
    std::array<QRadioButton*, 8> Option3_{};
    QCheckBox* Check1_ = nullptr;
    QGroupBox* Frame3_ = nullptr;
    QGroupBox* Frame10_ = nullptr;
    QGroupBox* Frame7_ = nullptr;
    QCheckBox* chkUseSeiriPrev_ = nullptr;
    QLineEdit* txtSeiriPlgDir_ = nullptr;
    QListWidget* List1_ = nullptr;
    QPlainTextEdit* txtPlginComment_ = nullptr;
    QLabel* Label10_ = nullptr;
    QComboBox* Combo2_ = nullptr;
    std::array<QComboBox*, 2> stepColumnLists_{};  // Combo1, Combo4(4)
    std::array<ColourButton*, 3> Command8_{};
    SegmentDisplay* M_Degit1_ = nullptr;
};

}  // namespace fb

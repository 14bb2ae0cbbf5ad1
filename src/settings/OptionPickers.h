#pragma once
// The dialogs and the preview cell the options dialog uses, behind one seam: by default the
// resource-library dialogs, replaceable in tests.

#include "settings/Records.h"
#include "settings/SettingsRecord.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace fb {

struct OptionPickers {
    // File-open dialog. filter: descriptions and patterns, each closed by NUL, one more NUL at the
    // end. Empty when cancelled.
    std::function<QString(QWidget* owner, const QString& filter, const QString& title)> fileDlg;
    // Folder dialog; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& title)> folderDlg;
    // Colour dialog: colour in and out; true when a colour was chosen. May update custom.
    std::function<bool(QWidget* owner, Colour& colour, CustomColorTable& custom)> chooseColor;
    // Date dialog: true when a date was chosen.
    std::function<bool(QWidget* owner, int& year, int& month, int& day)> chooseDate;
    // Opens a folder in the desktop's file manager; failures are ignored.
    std::function<void(const QString& folder)> openFolder;

    static OptionPickers standard();
};

// The preview cell of the digit page: three places "123" in the lit colour over unlit eights.
class PreviewDigit : public QWidget {
    Q_OBJECT
public:
    explicit PreviewDigit(QWidget* parent = nullptr);
    void setDegitSize(int size);
    void setValue(const QString& value);
    void setBackColor(Colour c);
    void setBaseForeColor(Colour c);
    void setDegitForeColor(Colour c);
    Colour backColor() const { return back_; }
    Colour baseForeColor() const { return base_; }
    Colour degitForeColor() const { return lit_; }
    QString value() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Colour back_ = 0x00808080, base_ = 0x00969696, lit_ = 0x0072D2F8;
    QString value_ = QStringLiteral("0");
    int places_ = 4;
};

// 0x00BBGGRR to and from QColor.
QColor toQColor(Colour c);
Colour fromQColor(const QColor& c);

}  // namespace fb

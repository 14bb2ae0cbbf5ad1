/*
 * Turns the panel's pressed backlight button into what the board shows: a user's picture or the
 * built-in panel, plus the caption colour that goes with it. apply() reads the choice for a state
 * from the settings it holds by reference, so a changed setting counts from the next call. Picture
 * failures go to the message sink, and asOneOperation() keeps a list of paths already reported so
 * that several applies in one operation do not repeat a message.
 */
#include "views/Backlight.h"

#include "base/Messages.h"
#include "views/BoardView.h"
#include "views/PanelView.h"

#include <QFileInfo>

namespace fb::views {

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

QString backlightErrorText(int code) {
    QString detail;
    switch (code) {
    case 7:
    case 28:
    case 51:
        detail =
            QStringLiteral("　内部的なエラーです。ミルテ交通へ報告してください。エラー場所：frmCtl.Option4_Click()");
        break;
    case 53:
    case 75:
    case 76: detail = QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。"); break;
    case 57:
    case 68: detail = QStringLiteral("　デバイスエラーもしくは準備が出来ていません。"); break;
    case 481: detail = QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。"); break;
    // A code without a case still shows its number, with no explanation after it.
    default: break;
    }
    return QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(code) + detail;
}

BacklightChoice backlightChoice(const settings::SettingsRecord& s, int index) {
    BacklightChoice c;
    // A state's own picture flag counts only while this general switch is on: PanelOn1User 1 with
    // PanelIndividual 0 still gives the built-in panel.
    const bool individual = s.PanelIndividual != 0;
    switch (index) {
    case 1:
        c.captionColour = s.TicketNumColorOn1;
        c.userPicture = individual && s.PanelOn1User != 0;
        c.picturePath = s.PanelImageOn1;
        break;
    case 2:
        c.captionColour = s.TicketNumColorOn2;
        c.userPicture = individual && s.PanelOn2User != 0;
        c.picturePath = s.PanelImageOn2;
        break;
    default:
        c.captionColour = s.TicketNumColorOff;
        c.userPicture = individual && s.PanelOffUser != 0;
        c.picturePath = s.PanelImageOff;
        break;
    }
    return c;
}

Backlight::Backlight(const settings::SettingsRecord& settings, BoardView& board, const PanelView& panel,
                     base::MessageSink& messages)
    : settings_(settings), board_(board), panel_(panel), messages_(messages) {}

int Backlight::pressedButton() const { return panel_.backlightIndex(); }

int Backlight::pressedState() const {
    const int pressed = pressedButton();
    // Everything but 0 and 1 counts as 2, an index of -1 included, so the result is in the range
    // apply() accepts.
    return pressed == 0 || pressed == 1 ? pressed : 2;
}

void Backlight::apply(int state) {
    if (state < 0 || state > 2) return;
    const BacklightChoice choice = backlightChoice(settings_, state);
    if (choice.userPicture) {
        // A path that names no file is passed over without a message; the board is not given a new
        // panel, but the caption colour below still changes.
        if (FileExists(choice.picturePath)) {
            const int code = board_.showPanelPicture(choice.picturePath);
            // Outside asOneOperation() there is no list, and each failure is shown.
            if (code != 0 && !(reported_ && reported_->contains(choice.picturePath))) {
                if (reported_) reported_->append(choice.picturePath);
                messages_.showError(QStringLiteral("エラー"), backlightErrorText(code));
            }
        }
    } else {
        board_.showBuiltInPanel(state);
    }
    board_.setCaptionColour(choice.captionColour);
}

void Backlight::asOneOperation(const std::function<void()>& steps) {
    // A nested call joins the outer operation, whose list must last until the outer steps are
    // done.
    if (reported_) {
        steps();
        return;
    }
    reported_.emplace();
    // The destructor drops the list even when steps() throws, so later failures are reported
    // again.
    struct End {
        std::optional<QStringList>& r;
        ~End() { r.reset(); }
    } end{reported_};
    steps();
}

}  // namespace fb::views

#pragma once
// The console's page 「表示」: how large the board stands — its factor, full screen, and the screen
// full screen uses. It shows what the board does and asks for changes; the program wires it to the
// board, which answers with what it then does.

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace fb::console {

class DisplayPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 4;

    // A screen to choose for full screen, and the factor the board takes on it.
    struct Screen {
        QString name;
        QSize size;
        int fullScreenFactor = 1;
    };

    // The factors are offered with the sizes they give the board.
    explicit DisplayPage(QSize boardSize, QWidget* parent = nullptr);

    // What the board does now; shown without asking for anything.
    void showZoom(int factor);
    void showFullScreen(bool on);
    // The screens there are, and the one chosen (empty: the one the board is on). A chosen screen
    // that is not there now stays in the list as such.
    void setScreens(const QList<Screen>& screens);
    void showScreen(const QString& name);
    // What the captions of an imported route say: the boarding stop of each number, or the number.
    void showBoardingStops(bool stops);

    int zoom() const;
    bool fullScreen() const;
    QString screen() const;
    bool boardingStops() const;

    // A group of another part of the program, below the page's own.
    void addGroup(QWidget* group);

signals:
    void zoomRequested(int factor);
    void fullScreenRequested(bool on);
    void screenChosen(const QString& name);
    void boardingStopsChosen(bool stops);

private:
    void fillScreens();

    QButtonGroup* zoom_;
    QCheckBox* fullScreen_;
    QComboBox* screens_;
    QButtonGroup* captions_;
    QList<Screen> known_;
    QVBoxLayout* layout_ = nullptr;
    QString chosen_;
};

}  // namespace fb::console

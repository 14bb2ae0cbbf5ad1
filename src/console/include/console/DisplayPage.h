#pragma once
// The console's page 「表示」: how large the board stands — its factor, full screen, and the screen
// full screen uses. It shows what the board does and asks for changes; the program wires it to the
// board, which answers with what it then does.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QVBoxLayout;
class QLabel;
class QSpinBox;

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
    // The languages the stop name turns through (codes as the settings keep them; Japanese is
    // always on), the seconds each stands, and what is to be said of missing fonts (empty: nothing).
    void showLanguages(const QStringList& languages);
    void showLanguageSeconds(int seconds);
    void showFontNotes(const QStringList& notes);

    // The codes offered, in the board's order.
    static QStringList languageCodes();
    static constexpr int kMinLanguageSeconds = 1;
    static constexpr int kMaxLanguageSeconds = 60;

    int zoom() const;
    bool fullScreen() const;
    QString screen() const;
    bool boardingStops() const;
    QStringList languages() const;
    int languageSeconds() const;

    // A group of another part of the program, below the page's own.
    void addGroup(QWidget* group);

signals:
    void zoomRequested(int factor);
    void fullScreenRequested(bool on);
    void screenChosen(const QString& name);
    void boardingStopsChosen(bool stops);
    void languagesChosen(const QStringList& languages);
    void languageSecondsChosen(int seconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillScreens();

    QButtonGroup* zoom_;
    QCheckBox* fullScreen_;
    QComboBox* screens_;
    QButtonGroup* captions_;
    QList<QCheckBox*> languageBoxes_;
    QSpinBox* languageSeconds_;
    QLabel* fontNotes_;
    QList<Screen> known_;
    QVBoxLayout* layout_ = nullptr;
    QString chosen_;
};

}  // namespace fb::console

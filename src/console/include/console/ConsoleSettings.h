#pragma once
// The console's own settings, per user: $XDG_CONFIG_HOME/fareboard/fareboard.conf (INI). Nothing
// here ever goes into the board's settings file. Keys are listed in docs/console.md.

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace fb::console {

class ConsoleSettings {
public:
    // The per-user file. Since it holds the remote's token, it and its folder are made readable by
    // their owner alone (an existing folder fareboard/ is closed to others too).
    ConsoleSettings();
    // Another file, for tests; its folder is made owner-only when it is made here.
    explicit ConsoleSettings(const QString& iniPath);

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    // Writes what is pending; false when the file could not be written, or holds less than was
    // written (a full disk).
    bool sync();
    QString filePath() const { return store_->fileName(); }
    // $XDG_CONFIG_HOME/fareboard/fareboard.conf
    static QString defaultPath();

    // Keys of the console itself.
    static constexpr const char* kOpen = "console/open";
    static constexpr const char* kGeometry = "console/geometry";
    static constexpr const char* kPage = "console/page";
    static constexpr const char* kFeedFolder = "library/feedDialogFolder";
    static constexpr const char* kReadingsFeed = "readings/feed";
    // The timetable run: its speed (1, 2, 5, 10, 30, 60, or 0 for 実時刻), the chosen trip's id, the
    // seconds per stop of a route without times.
    static constexpr const char* kRunSpeed = "run/speed";
    static constexpr const char* kRunTrip = "run/trip";
    static constexpr const char* kRunInterval = "run/interval";
    // The board's factor (1..4) and the screen full screen uses, by name (empty: the board's own).
    static constexpr const char* kZoom = "display/zoom";
    static constexpr const char* kScreen = "display/screen";
    // What the captions of an imported route say: "numbers" (the default) or "stops".
    static constexpr const char* kCaptions = "display/captions";

private:
    ConsoleSettings(const QString& iniPath, bool ownFolder);

    std::unique_ptr<QSettings> store_;
};

}  // namespace fb::console

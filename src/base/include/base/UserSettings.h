#pragma once
// The per-user settings of what this program adds to the board and the panel (the console, the
// run, the display, the remote), never the board's settings file. Each key is declared once, as a
// Setting<T> beside the layer that reads it, carrying its name, its type, its default and the
// values it takes; a stored value of another type or outside them reads as the default (or, for a
// key that says so, as the nearest end of its range), so a hand-edited or older file never puts a
// layer out of its range. The program holds one store (AppRoot) and hands this interface to
// whoever reads or writes a key; tests use MemoryUserSettings.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <map>
#include <optional>
#include <utility>

namespace fb::base {

// What a number outside its key's range reads as.
enum class OutOfRange {
    Default,  // the key's default
    Clamp,    // the nearest end of the range
};

// The types a key may have: what the file holds as text, read back strictly.
template <typename T>
concept SettingType =
    std::same_as<T, bool> || std::same_as<T, int> || std::same_as<T, QString> || std::same_as<T, QByteArray>;

// The stored value as a T; nothing when it is missing or of another type. Strings of digits read
// as numbers, "true"/"false"/"1"/"0" as flags; nothing else is taken for what it is not.
template <SettingType T>
std::optional<T> storedAs(const QVariant& stored);
template <>
std::optional<bool> storedAs<bool>(const QVariant& stored);
template <>
std::optional<int> storedAs<int>(const QVariant& stored);
template <>
std::optional<QString> storedAs<QString>(const QVariant& stored);
template <>
std::optional<QByteArray> storedAs<QByteArray>(const QVariant& stored);

template <SettingType T>
class Setting {
public:
    // A further rule on the values a key takes (a set of speeds, a well-formed token).
    using Check = bool (*)(const T&);

    Setting(const char* name, T fallback, Check check = nullptr)
        : name_(name), fallback_(std::move(fallback)), check_(check) {}
    // A number from min to max.
    Setting(const char* name, T fallback, T min, T max, OutOfRange outside = OutOfRange::Default,
            Check check = nullptr) requires std::same_as<T, int>
        : name_(name), fallback_(fallback), min_(min), max_(max), outside_(outside), check_(check) {}

    const char* name() const { return name_; }
    QString key() const { return QString::fromLatin1(name_); }
    const T& fallback() const { return fallback_; }

    // Whether v is one of the values this key takes.
    bool accepts(const T& v) const {
        if constexpr (std::same_as<T, int>)
            if (min_ && (v < *min_ || v > *max_)) return false;
        return !check_ || check_(v);
    }
    // What a stored value reads as.
    T read(const QVariant& stored) const {
        std::optional<T> v = storedAs<T>(stored);
        if (!v) return fallback_;
        if constexpr (std::same_as<T, int>) {
            if (min_ && outside_ == OutOfRange::Clamp) v = std::clamp(*v, *min_, *max_);
        }
        return accepts(*v) ? *v : fallback_;
    }

private:
    const char* name_;
    T fallback_;
    std::optional<T> min_, max_;
    OutOfRange outside_ = OutOfRange::Default;
    Check check_ = nullptr;
};

class UserSettings : public QObject {
    Q_OBJECT
public:
    ~UserSettings() override = default;

    template <SettingType T>
    T get(const Setting<T>& s) const {
        return s.read(value(s.key()));
    }
    // Stores v; false, storing nothing, when the key does not take it.
    template <SettingType T>
    bool set(const Setting<T>& s, const T& v) {
        if (!s.accepts(v)) return false;
        setValue(s.key(), QVariant::fromValue(v));
        return true;
    }

    // By name, unchecked: for a key not declared yet, and for adaptors.
    virtual QVariant value(const QString& key, const QVariant& fallback = {}) const = 0;
    // Emits changed when the stored value is another than before (a file gives back its numbers and
    // flags as text: 3 and "3" are the same value).
    void setValue(const QString& key, const QVariant& v);

    // Writes what is pending; false when it did not reach its place whole (a full disk, a folder
    // that takes no file). What was not written is written again by the next sync.
    virtual bool sync() = 0;
    // The file the settings live in; empty for a store in memory.
    virtual QString filePath() const = 0;

signals:
    void changed(const QString& key);

protected:
    virtual void store(const QString& key, const QVariant& v) = 0;
};

// f(value) whenever the key's stored value changes, for as long as context lives.
template <SettingType T, typename F>
QMetaObject::Connection onChange(UserSettings& settings, const Setting<T>& s, const QObject* context, F f) {
    return QObject::connect(&settings, &UserSettings::changed, context,
                            [&settings, s, f = std::move(f)](const QString& key) {
                                if (key == s.key()) f(settings.get(s));
                            });
}

// Settings that live as long as the object, for tests; sync fails while failSync is set.
class MemoryUserSettings final : public UserSettings {
    Q_OBJECT
public:
    QVariant value(const QString& key, const QVariant& fallback = {}) const override;
    bool sync() override { return !failSync; }
    QString filePath() const override { return {}; }

    bool failSync = false;

protected:
    void store(const QString& key, const QVariant& v) override { values_[key] = v; }

private:
    std::map<QString, QVariant> values_;
};

}  // namespace fb::base

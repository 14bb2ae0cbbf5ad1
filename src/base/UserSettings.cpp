/*
 * Reads stored QVariants back as typed values and announces changed settings. A value may arrive
 * in its own type or as text, so the number and bool readers accept both, and whatever does not
 * fit becomes nullopt instead of a silent 0 or false. setValue works through value and store, so
 * the change signal does not depend on how a subclass keeps its data.
 */
#include "base/UserSettings.h"

#include <limits>

namespace fb::base {

namespace {

// ok starts false and the default case leaves it so: a double or a bool gives nullopt rather than
// a rounded number.
std::optional<qlonglong> storedNumber(const QVariant& v) {
    bool ok = false;
    qlonglong n = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: n = v.toLongLong(&ok); break;
    case QMetaType::QString: n = v.toString().trimmed().toLongLong(&ok); break;
    default: break;
    }
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace

template <>
std::optional<int> storedAs<int>(const QVariant& v) {
    const std::optional<qlonglong> n = storedNumber(v);
    // The range is tested before the cast: "3000000000" parses as a qlonglong but exceeds an int's
    // 2147483647, and would otherwise turn into a different number.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*n);
}

template <>
std::optional<bool> storedAs<bool>(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1StringView("true") || t == QLatin1StringView("1")) return true;
        if (t == QLatin1StringView("false") || t == QLatin1StringView("0")) return false;
        return std::nullopt;
    }
    if (const std::optional<qlonglong> n = storedNumber(v); n && (*n == 0 || *n == 1)) return *n == 1;
    return std::nullopt;
}

// A value that the file could only keep as a list ("a, b" unquoted) or as bytes is not a string.
template <>
std::optional<QString> storedAs<QString>(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return v.toString();
    return std::nullopt;
}

template <>
std::optional<QByteArray> storedAs<QByteArray>(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return std::nullopt;
}

void UserSettings::setValue(const QString& key, const QVariant& v) {
    const QVariant before = value(key);
    store(key, v);
    // Comparing the texts as well makes "5" read from a file equal to the int 5, so storing it
    // again emits nothing. The isValid test separates a missing key from a stored empty string, as
    // both have an empty text.
    const bool same = before.isValid() == v.isValid() && (before == v || before.toString() == v.toString());
    if (!same) emit changed(key);
}

QVariant MemoryUserSettings::value(const QString& key, const QVariant& fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

}  // namespace fb::base

/*
 * Converts the choice of a position source between its text form and a SourceChoice, and makes the
 * label shown for it. parseSource takes only the exact forms it knows and gives nullopt for the
 * rest; sourceText writes those same forms.
 */
#include "run/SourceChoice.h"

#include <QFileInfo>

namespace fb::run {

namespace {

bool hostLike(const QString& h) {
    if (h.isEmpty() || h.size() > 253) return false;
    // isLetterOrNumber accepts letters of every script, so the bound of 128 keeps the host to
    // ASCII. Colons are let through for IPv6.
    for (const QChar c : h)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u':') return false;
    return true;
}

}  // namespace

std::optional<SourceChoice> parseSource(const QString& text) {
    if (text.size() > kMaxSourceChars) return std::nullopt;
    SourceChoice c;
    // Relies on a default SourceChoice being the timetable.
    if (text == u"timetable") return c;
    if (text == u"simulated") {
        c.kind = SourceChoice::Kind::Simulated;
        return c;
    }
    if (text == u"gpsd") {
        c.kind = SourceChoice::Kind::Gpsd;
        return c;
    }
    if (text.startsWith(u"gpsd:")) {
        // gpsd:<host>:<port>; an IPv6 address in brackets keeps its colons.
        const QString rest = text.mid(5);
        // The last colon splits off the port: "[::1]:2947" gives host "[::1]" and port 2947. A
        // position of 0 or less means an empty host or no colon, and both are refused.
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon <= 0) return std::nullopt;
        QString host = rest.left(colon);
        if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
        bool ok = false;
        const uint port = rest.mid(colon + 1).toUInt(&ok);
        // Checked as a uint before the cast, since 65537 would otherwise become port 1.
        if (!ok || port == 0 || port > 65535 || !hostLike(host)) return std::nullopt;
        c.kind = SourceChoice::Kind::Gpsd;
        c.host = host;
        c.port = static_cast<quint16>(port);
        return c;
    }
    if (text.startsWith(u"file:") && text.size() > 5) {
        c.kind = SourceChoice::Kind::File;
        c.path = text.mid(5);
        return c;
    }
    return std::nullopt;
}

QString sourceText(const SourceChoice& c) {
    switch (c.kind) {
    case SourceChoice::Kind::Timetable: return QStringLiteral("timetable");
    case SourceChoice::Kind::Simulated: return QStringLiteral("simulated");
    case SourceChoice::Kind::File: return QStringLiteral("file:") + c.path;
    case SourceChoice::Kind::Gpsd:
        if (c.host == u"127.0.0.1" && c.port == kGpsdPort) return QStringLiteral("gpsd");
        // An IPv6 host gets back the brackets that parseSource took off, which keeps its colons
        // apart from the port's.
        return QStringLiteral("gpsd:%1:%2").arg(c.host.contains(u':') ? u'[' + c.host + u']' : c.host).arg(c.port);
    }
    return QStringLiteral("timetable");
}

QString sourceLabel(const SourceChoice& c) {
    switch (c.kind) {
    case SourceChoice::Kind::Timetable: return QStringLiteral("時刻表");
    case SourceChoice::Kind::Simulated: return QStringLiteral("模擬走行");
    case SourceChoice::Kind::File: return QStringLiteral("記録 %1").arg(QFileInfo(c.path).fileName());
    case SourceChoice::Kind::Gpsd: return QStringLiteral("GPS (gpsd %1:%2)").arg(c.host).arg(c.port);
    }
    return {};
}

}  // namespace fb::run

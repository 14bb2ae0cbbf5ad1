/*
 * Loads a ticket plug-in from its path and offers its limits, notes and company names to callers,
 * or draws one ticket on a paint device. Each call that takes a path loads the plug-in anew, so no
 * state is kept between calls and no order is needed. A plug-in that does not load gives 0 or
 * nullopt. Drawing gathers the arguments into TicketInputs and leaves the layout to paintTicket.
 */
#include "ticket/TicketPlugin.h"

#include "base/Cp932.h"
#include "ticket/PluginFormat.h"
#include "ticket/TicketRenderer.h"

#include <QPainter>

namespace fb::ticket {

namespace {

// What a text becomes on its way through a NUL-terminated code-page-932 argument.
QString acrossLibrary(const QString& s) {
    // Without a NUL, indexOf gives -1 and the whole text goes on; "AB", NUL, "CD" is cut to "AB".
    const qsizetype nul = s.indexOf(QChar(0));
    return base::cp932::decode(base::cp932::encode(nul < 0 ? s : s.left(nul)).bytes);
}

QString yesNo(bool yes) { return yes ? QStringLiteral("---> 可能") : QStringLiteral("---> 不可"); }

}  // namespace

// On 0, info is left untouched. The flags are written as exactly 1 or 0, which capabilityLines
// relies on when it compares with 1.
std::int32_t QX4_GetPlgInfo(const QString& path, TicketPluginInfo& info) {
    const ParseResult r = loadPlugin(path);
    if (!r.plugin) return 0;
    const PluginDef& d = *r.plugin;
    info.PreviewWidth = d.size.width();
    info.PreviewHeight = d.size.height();
    info.CanPrintDate = d.canDate ? 1 : 0;
    info.CanPrintTime = d.canTime ? 1 : 0;
    info.CanPrintRoute = d.canRoute ? 1 : 0;
    info.CanPrintStop = d.canStop ? 1 : 0;
    info.CanPrintBarcode = d.canBarcode ? 1 : 0;
    info.BarcodeCount = d.barcodeCount;
    info.MaxRoute = d.maxRoute;
    info.BarcodeScheme = d.barcodeScheme;
    info.StopRangeFrom = d.stopFrom;
    info.StopRangeTo = d.stopTo;
    info.CompanyCount = static_cast<std::int32_t>(d.companies.size());
    return 1;
}

// An empty string means a loaded plug-in with neither name nor notes; nullopt means the load
// failed. The line break appears only when both are present.
std::optional<QString> pluginNotes(const QString& path) {
    const ParseResult r = loadPlugin(path);
    if (!r.plugin) return std::nullopt;
    if (r.plugin->name.isEmpty()) return r.plugin->notes;
    if (r.plugin->notes.isEmpty()) return r.plugin->name;
    return r.plugin->name + u'\n' + r.plugin->notes;
}

std::optional<QStringList> pluginCompanies(const QString& path) {
    const ParseResult r = loadPlugin(path);
    if (!r.plugin) return std::nullopt;
    return r.plugin->companies;
}

std::int32_t QX4_DrawSeiriken(const QString& path, QPaintDevice* dc, const QString& stopName, const QString& dateText,
                              const QString& timeText, std::int32_t route, std::int16_t ticketNumber, std::int16_t row,
                              std::int16_t companyIndex) {
    // The device and plug-in are checked before a painter is opened, so a failed load leaves the
    // device unpainted.
    if (!dc) return 0;
    const ParseResult r = loadPlugin(path);
    if (!r.plugin) return 0;
    TicketInputs in;
    in.stop = acrossLibrary(stopName);
    in.date = acrossLibrary(dateText);
    in.time = acrossLibrary(timeText);
    in.route = route;
    in.ticket = ticketNumber;
    in.row = row;
    // An index outside the company list is allowed: fieldText then falls back to the plug-in's own
    // company text.
    in.company = companyIndex;
    QPainter p(dc);
    if (!p.isActive()) return 0;
    paintTicket(*r.plugin, in, p);
    return 1;
}

QStringList capabilityLines(const TicketPluginInfo& info) {
    QStringList l;
    l << QStringLiteral("日付の印字 ") + yesNo(info.CanPrintDate == 1);
    l << QStringLiteral("時刻の印字 ") + yesNo(info.CanPrintTime == 1);
    l << QStringLiteral("系統番号の印字 ") + yesNo(info.CanPrintRoute == 1);
    l << QStringLiteral("停名の印字 ") + yesNo(info.CanPrintStop == 1);
    l << QStringLiteral("バーコード印字 ") + yesNo(info.CanPrintBarcode == 1);
    if (info.CanPrintBarcode == 1) {
        l << QStringLiteral("バーコード本数 ---> ") + QString::number(info.BarcodeCount);
        // Any scheme other than 1 is shown as the second one.
        l << QStringLiteral("バーコード系統方式 ") + (info.BarcodeScheme == 1
                                                          ? QStringLiteral("---> 連番式")
                                                          : QStringLiteral("---> 系統番号＋往復フラグ"));
        l << QStringLiteral("設定可能な系統範囲 ") + QStringLiteral("---> 1 ～ ") + QString::number(info.MaxRoute);
        l << QStringLiteral("停留所認識範囲 ---> ") + QString::number(info.StopRangeFrom) + QStringLiteral(" ～ ") +
                 QString::number(info.StopRangeTo);
    }
    l << QStringLiteral("社名切り替え:") + yesNo(info.CompanyCount > 0);
    return l;
}

}  // namespace fb::ticket

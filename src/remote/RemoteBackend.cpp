/*
 * Ties each Control to its name in messages and its Japanese label through one table, and gives
 * RemoteBackend its default answers. Lookups by control index the table directly, while lookups by
 * name search it. A backend that doesn't override findRoutes or trips reports no route library and
 * a default TripList.
 */
#include "remote/RemoteBackend.h"

namespace fb::remote {

namespace {

struct ControlNames {
    Control control;
    QLatin1StringView name;
    const char* label;  // UTF-8
};

// Names are matched exactly, case included, and go out in messages, so changing one changes the
// protocol.
constexpr std::array<ControlNames, kControlCount> kNames{{
    {Control::Forward, QLatin1StringView("forward"), "データ送り"},
    {Control::Back, QLatin1StringView("back"), "データ戻し"},
    {Control::TapeNext, QLatin1StringView("tape_next"), "放送の送り"},
    {Control::TapeBack, QLatin1StringView("tape_back"), "放送の戻し"},
    {Control::TapeStop, QLatin1StringView("tape_stop"), "放送の■"},
    {Control::Clear, QLatin1StringView("clear"), "表示消去"},
    {Control::LateNight, QLatin1StringView("late_night"), "深夜料金"},
    {Control::RunStart, QLatin1StringView("run_start"), "運行開始"},
    {Control::RunPause, QLatin1StringView("run_pause"), "運行一時停止"},
    {Control::Route, QLatin1StringView("route"), "系統設定"},
    {Control::Choose, QLatin1StringView("choose"), "路線の設定"},
    {Control::Trip, QLatin1StringView("trip"), "便の選択"},
}};

// A forgotten row would be zero-initialised and claim to be Forward, which is 0, so this catches
// gaps as well as swapped rows.
constexpr bool namesInOrder() {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (static_cast<std::size_t>(kNames[i].control) != i) return false;
    return true;
}
static_assert(namesInOrder(), "kNames follows the order of Control");

}  // namespace

QLatin1StringView controlName(Control control) { return kNames[static_cast<std::size_t>(control)].name; }

std::optional<Control> controlFromName(QStringView name) {
    for (const ControlNames& n : kNames)
        if (name == n.name) return n.control;
    return std::nullopt;
}

QString controlLabel(Control control) { return QString::fromUtf8(kNames[static_cast<std::size_t>(control)].label); }

RouteSearch RemoteBackend::findRoutes(const QString&, int) {
    RouteSearch none;
    none.why = QString::fromUtf8("路線ライブラリーは使えません。");
    return none;
}

TripList RemoteBackend::trips() const { return {}; }

QImage RemoteBackend::boardPicture() {
    QImage img(boardSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before renderBoard draws on it.
    img.fill(Qt::transparent);
    renderBoard(img, QRegion(img.rect()));
    return img;
}

}  // namespace fb::remote

#pragma once
// Draws the ticket a plug-in describes. Needs QGuiApplication for fonts, no widgets.

#include "ticket/PluginFormat.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <vector>

namespace fb::ticket {

// What the ticket machine is told at a display update.
struct TicketInputs {
    QString stop;  // stop name of the row
    QString date;  // "mm-dd-yyyy" or "yyyy/mm/dd", as the date mode gives it
    QString time;  // "hh:mm:ss"
    std::int32_t route = 0;
    std::int16_t ticket = 0;
    std::int16_t row = 0;
    std::int16_t company = -1;  // index into the plug-in's company list, -1 none chosen
};

// One item as it will be drawn: texts and barcode contents with their fields filled in.
struct ResolvedItem {
    const Item* item = nullptr;
    QString text;
};

// The items that are drawn for these inputs, in drawing order. Fields of things the plug-in does
// not declare it can print come out empty; barcodes appear only when the plug-in prints barcodes
// and the route and row lie in the ranges it recognises.
std::vector<ResolvedItem> resolveTicket(const PluginDef& def, const TicketInputs& in);

// Fills one template; exposed for the tests of the field formats.
QString fillTemplate(const PluginDef& def, const Template& t, const TicketInputs& in);

// Paints the paper and every item at the painter's origin, clipped to the ticket's size.
void paintTicket(const PluginDef& def, const TicketInputs& in, QPainter& p);

// The ticket as a picture of the plug-in's size.
QImage renderTicket(const PluginDef& def, const TicketInputs& in);

// The dark modules of a one-row barcode, or empty when the contents cannot be encoded in that type.
std::vector<bool> barcodeModules(BarcodeType type, const QString& contents);

}  // namespace fb::ticket

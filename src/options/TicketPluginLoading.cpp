/*
 * Reads a ticket plug-in's description and spreads it over the options page and the control panel;
 * an empty path or an unreadable file returns 0 before anything is changed.
 */
#include "options/TicketPluginLoading.h"

#include "ticket/TicketPlugin.h"
#include "views/PanelView.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace fb::options {

int showTicketPlugin(const QString& path, const PluginPlaces& page, views::PanelView& panel) {
    if (path.isEmpty()) return 0;
    ticket::TicketPluginInfo info{};
    if (ticket::QX4_GetPlgInfo(path, info) == 0) return 0;
    ticket::QX4_SetPlgComment(path, page.notes);
    page.lines->clear();
    page.lines->addItems(ticket::capabilityLines(info));
    panel.setPreviewSize(info.PreviewWidth, info.PreviewHeight);
    // Adds to the names already listed, so choosePlugin() clears them first.
    if (info.CompanyCount > 0) panel.addCompanies(path);
    return 2;
}

bool readsAsTicketPlugin(const QString& path) {
    ticket::TicketPluginInfo probe{};
    return ticket::QX4_GetPlgInfo(path, probe) != 0;
}

}  // namespace fb::options

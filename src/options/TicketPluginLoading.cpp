/*
 * Probes a plug-in file and, if it reads, fills the options page and the panel from it;
 * readsAsTicketPlugin only probes.
 */
#include "options/TicketPluginLoading.h"

#include "ticket/TicketPlugin.h"
#include "views/PanelView.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace fb {

int showTicketPlugin(const QString& path, const PluginPlaces& page, PanelView& panel) {
    if (path.isEmpty()) return 0;
    qxp::TicketPluginInfo info{};
    // Tested before anything is shown: a file that fails leaves the notes, list and companies as
    // they were.
    if (qxp::QX4_GetPlgInfo(path, info) == 0) return 0;
    qxp::QX4_SetPlgComment(path, page.notes);
    page.lines->clear();
    page.lines->addItems(qxp::capabilityLines(info));
    panel.setPreviewSize(info.PreviewWidth, info.PreviewHeight);
    if (info.CompanyCount > 0) panel.addCompanies(path);
    return 2;
}

bool readsAsTicketPlugin(const QString& path) {
    qxp::TicketPluginInfo probe{};
    return qxp::QX4_GetPlgInfo(path, probe) != 0;
}

}  // namespace fb

#pragma once
// A ticket plug-in brought onto the options page and the control panel.

#include <QString>

class QListWidget;
class QPlainTextEdit;

namespace fb::views {
class PanelView;
}  // namespace fb::views

namespace fb::options {

// Where the options page shows a plug-in: its capability lines and its notes.
struct PluginPlaces {
    QListWidget* lines = nullptr;
    QPlainTextEdit* notes = nullptr;
};

// The plug-in at path onto the page (capability lines, notes) and the panel (preview size, company
// names appended). 2 when path names a usable plug-in, else 0 and nothing changes.
int showTicketPlugin(const QString& path, const PluginPlaces& page, views::PanelView& panel);

// Whether the file at path reads as a plug-in at all.
bool readsAsTicketPlugin(const QString& path);

}  // namespace fb::options

#pragma once
// Ticket plug-in access of the resource library: what a .4SP plug-in can print, its notes, its
// company names, and the drawing of the ticket preview. A plug-in is identified by its path only;
// each call reads the file afresh, so a plug-in that changes on disk shows at the next call.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <optional>

class QPaintDevice;
class QWidget;

namespace fb::ticket {

// Fourteen signed 32-bit fields, 56 bytes, zero-filled by the caller.
struct TicketPluginInfo {
    std::int32_t Reserved = 0;  // zero on the call; never read nor written
    std::int32_t PreviewWidth = 0;
    std::int32_t PreviewHeight = 0;
    std::int32_t CanPrintDate = 0;
    std::int32_t CanPrintTime = 0;
    std::int32_t CanPrintRoute = 0;
    std::int32_t CanPrintStop = 0;
    std::int32_t CanPrintBarcode = 0;
    std::int32_t BarcodeCount = 0;
    std::int32_t MaxRoute = 0;
    std::int32_t BarcodeScheme = 0;  // 1 serial numbering, other: route number plus direction flag
    std::int32_t StopRangeFrom = 0;
    std::int32_t StopRangeTo = 0;
    std::int32_t CompanyCount = 0;
    bool operator==(const TicketPluginInfo&) const = default;
};
static_assert(sizeof(TicketPluginInfo) == 56);

// Fills info from the plug-in at path; 1 on success. 0 when the file is missing, unreadable or not
// a valid plug-in, and then info is left exactly as it was given.
std::int32_t QX4_GetPlgInfo(const QString& path, TicketPluginInfo& info);

// Writes the plug-in's notes into a multi-line text box (QPlainTextEdit, QTextEdit or QLineEdit),
// replacing what it held. An invalid plug-in or another kind of widget leaves the box as it was.
// 1 when the notes were written.
std::int32_t QX4_SetPlgComment(const QString& path, QWidget* textBox);

// Appends the plug-in's company names to a drop-down list (QComboBox). An invalid plug-in or
// another kind of widget adds nothing. The chosen entry stays as it was (none stays none).
// 1 when the names were appended.
std::int32_t QX4_SetCorpAddList(const QString& path, QWidget* list);

// Draws the ticket into dc (the preview's persistent picture, normally a QImage) at its top-left
// corner. Texts cross as code page 932 does: a character without a CP932 form prints as "?", and
// a text ends at its first NUL. An invalid plug-in or a null dc draws nothing. 1 when drawn.
std::int32_t QX4_DrawSeiriken(const QString& path, QPaintDevice* dc, const QString& stopName, const QString& dateText,
                              const QString& timeText, std::int32_t route, std::int16_t ticketNumber, std::int16_t row,
                              std::int16_t companyIndex);

// The widget-free halves of the two calls above: the notes (the plug-in's name on the first line
// when it has one) and the company names; nullopt when the file is not a valid plug-in.
std::optional<QString> pluginNotes(const QString& path);
std::optional<QStringList> pluginCompanies(const QString& path);

// The lines the options dialog lists for a plug-in's capabilities, in order: six without barcode
// support, ten with it.
QStringList capabilityLines(const TicketPluginInfo& info);

}  // namespace fb::ticket

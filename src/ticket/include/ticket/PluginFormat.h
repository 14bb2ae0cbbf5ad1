#pragma once
// The .4SP ticket plug-in: a declarative UTF-8 text file that describes one ticket machine (its
// preview size, what it can print, its notes, its company names and the drawing of the ticket).
// Nothing in it is run as code. The format is documented in docs/ticket-plugin.md.

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace fb::ticket {

// Bounds that keep a damaged or hostile file harmless.
inline constexpr int kMaxFileBytes = 64 * 1024;
inline constexpr int kMaxLineChars = 1024;
inline constexpr int kMinPreviewSide = 16;
inline constexpr int kMaxPreviewSide = 1000;
inline constexpr int kMaxItems = 200;
inline constexpr int kMaxTemplateChars = 200;    // text="..." and data="..." as written
inline constexpr int kMaxDrawnChars = 256;       // a text after its fields are filled in
inline constexpr int kMaxBarcodeChars = 80;      // barcode contents after its fields are filled in
inline constexpr int kBarcodeQuietModules = 10;  // blank modules a reader needs on either side
inline constexpr int kMaxCompanies = 32;
inline constexpr int kMaxCompanyChars = 40;
inline constexpr int kMaxNotesChars = 4000;
inline constexpr int kMaxCoordinate = 2000;  // |x|, |y|, w and h of any item
inline constexpr int kMinFontPx = 4;
inline constexpr int kMaxFontPx = 300;
inline constexpr int kMaxLineWidth = 32;
inline constexpr int kMaxRouteNumber = 99999;  // a route has up to five digits
inline constexpr int kMaxStopNumber = 9999;

// The inputs of the drawing a text may quote as {name} or {name:format}.
enum class Field { Literal, Stop, Date, Time, Route, Ticket, Row, Company };

struct Segment {
    Field field = Field::Literal;
    QString text;  // the literal, or the field's format (empty: as it comes)
    bool operator==(const Segment&) const = default;
};
using Template = std::vector<Segment>;

enum class ItemKind { Text, Line, Box, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class BarcodeType { Codabar, Itf, Code39, Code128 };

struct Item {
    ItemKind kind = ItemKind::Text;
    int sourceLine = 0;
    QRect rect;        // text, box, barcode
    QPoint from, to;   // line
    Template content;  // text: what is printed; barcode: what is encoded
    QString face;      // text: a face name the platform font map understands
    int px = 12;       // text: pixel size
    bool bold = false;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool squeeze = true;  // text: narrow the text to fit the width of its rect
    QColor color = Qt::black;
    int width = 1;               // line, box: pen width (box: 0 = no frame)
    bool dash = false;           // line: perforation-like dashes
    std::optional<QColor> fill;  // box
    int radius = 0;              // box: corner radius
    BarcodeType barcode = BarcodeType::Codabar;
};

struct PluginDef {
    QString name;
    QSize size;
    QColor paper = Qt::white;
    bool canDate = false, canTime = false, canRoute = false, canStop = false, canBarcode = false;
    int barcodeCount = 0;
    int barcodeScheme = 0;  // 1 serial numbering, 2 route number plus direction flag
    int maxRoute = 0;
    int stopFrom = 0, stopTo = 0;
    QString notes;
    QString company;  // printed when no company of the list is chosen
    QStringList companies;
    std::vector<Item> items;
};

struct ParseResult {
    std::optional<PluginDef> plugin;  // empty when the file is not a valid plug-in
    int errorLine = 0;                // 1-based; 0 when the error is not tied to a line
    QString error;                    // a short Japanese description of the first fault
};

ParseResult parsePlugin(const QByteArray& bytes);

// Reads and parses the file; a missing, unreadable, oversized or invalid file gives an error.
ParseResult loadPlugin(const QString& path);

}  // namespace fb::ticket

#include "ticket/TicketRenderer.h"

#include "base/InstallLayout.h"
#include "modules/BarcodeModule.h"
#include "ui/Fonts.h"

#include <QDate>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLibrary>
#include <QPen>
#include <QTime>

#include <algorithm>

namespace fb::ticket {

namespace {

// The date text comes as the date mode gives it: "mm-dd-yyyy" from the system date, "yyyy/mm/dd"
// when fixed. Other spellings are printed as they are.
QDate parseDate(const QString& s) {
    // The first format that yields a valid date wins. When none does, the invalid date returned
    // below makes fieldText print the input as it came.
    for (const char* f : {"M-d-yyyy", "yyyy/M/d", "yyyy-M-d", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(s.trimmed(), QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

struct Era {
    QDate start;
    const char16_t* name;
    char16_t letter;
};

std::optional<Era> eraOf(const QDate& d) {
    static const Era eras[] = {
        {QDate(2019, 5, 1), u"令和", u'R'},  {QDate(1989, 1, 8), u"平成", u'H'},  {QDate(1926, 12, 25), u"昭和", u'S'},
        {QDate(1912, 7, 30), u"大正", u'T'}, {QDate(1868, 1, 25), u"明治", u'M'},
    };
    for (const Era& e : eras)
        if (d >= e.start) return e;
    return std::nullopt;
}

// The width is a minimum and does not count the sign: -5 at width 3 gives "-005", while 1234 at
// width 2 stays whole. The 64-bit parameter lets even the smallest 32-bit number be negated.
QString padded(qint64 v, int width) {
    const QString digits = QString::number(v < 0 ? -v : v).rightJustified(width, u'0');
    return v < 0 ? QStringLiteral("-") + digits : digits;
}

// yyyy yy M MM d dd ddd(曜日) g(R/H) gg(令和/平成) e ee(年号の年); anything else is copied.
QString formatDate(const QDate& d, const QString& pattern) {
    static const char16_t week[] = u"月火水木金土日";
    const auto era = eraOf(d);
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        const char16_t u = c.unicode();
        if (u == u'y')
            out += run >= 3 ? QString::number(d.year()) : padded(d.year() % 100, 2);
        else if (u == u'M')
            out += padded(d.month(), run >= 2 ? 2 : 1);
        else if (u == u'd')
            out += run >= 3 ? QString(QChar(week[d.dayOfWeek() - 1])) : padded(d.day(), run >= 2 ? 2 : 1);
        else if (u == u'g')
            out += era ? (run >= 2 ? QString::fromUtf16(era->name) : QString(QChar(era->letter))) : QString();
        else if (u == u'e')
            out += padded(era ? d.year() - era->start.year() + 1 : d.year(), run >= 2 ? 2 : 1);
        else
            out += QString(run, c);
        i += run;
    }
    return out;
}

// hh h mm m ss s; anything else is copied.
QString formatTime(const QTime& t, const QString& pattern) {
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        const int w = run >= 2 ? 2 : 1;
        if (c == u'h')
            out += padded(t.hour(), w);
        else if (c == u'm')
            out += padded(t.minute(), w);
        else if (c == u's')
            out += padded(t.second(), w);
        else
            out += QString(run, c);
        i += run;
    }
    return out;
}

QString fieldText(const PluginDef& def, const Segment& s, const TicketInputs& in) {
    const int width = s.text.isEmpty() ? 1 : s.text.toInt();
    switch (s.field) {
    case Field::Literal: return s.text;
    case Field::Stop: return def.canStop ? in.stop : QString();
    case Field::Date: {
        if (!def.canDate) return {};
        const QDate d = parseDate(in.date);
        return s.text.isEmpty() || !d.isValid() ? in.date : formatDate(d, s.text);
    }
    case Field::Time: {
        if (!def.canTime) return {};
        QTime t = QTime::fromString(in.time.trimmed(), QStringLiteral("H:m:s"));
        if (!t.isValid()) t = QTime::fromString(in.time.trimmed(), QStringLiteral("H:m"));
        return s.text.isEmpty() || !t.isValid() ? in.time : formatTime(t, s.text);
    }
    case Field::Route: return def.canRoute ? padded(in.route, width) : QString();
    case Field::Ticket: return padded(in.ticket, width);
    case Field::Row: return padded(in.row, width);
    case Field::Company:
        if (in.company >= 0 && in.company < def.companies.size()) return def.companies[in.company];
        return def.company;
    }
    return {};
}

int moduleFormat(BarcodeType t) {
    switch (t) {
    case BarcodeType::Codabar: return FB_BARCODE_CODABAR;
    case BarcodeType::Itf: return FB_BARCODE_ITF;
    case BarcodeType::Code39: return FB_BARCODE_CODE39;
    case BarcodeType::Code128: return FB_BARCODE_CODE128;
    }
    return FB_BARCODE_CODABAR;
}

// The bar code writer comes from its module at the first ticket with a bar code, so that a start does
// not load zxing-cpp; null when the module is missing or foreign (the ticket is drawn without bars).
const fb_barcode_api* barcodeApi() {
    static const fb_barcode_api* const api = []() -> const fb_barcode_api* {
        for (const QString& path :
             base::moduleCandidates(QStringLiteral("fareboard-barcode.so"), QStringLiteral(FB_MODULE_BUILD_DIR))) {
            if (!QFileInfo(path).isFile()) continue;
            QLibrary lib(path);  // never unloaded
            if (!lib.load()) continue;
            auto entry = reinterpret_cast<fb_barcode_entry_fn>(lib.resolve(FB_BARCODE_MODULE_ENTRY));
            const fb_barcode_api* found = entry ? entry() : nullptr;
            if (found && found->abi == FB_BARCODE_MODULE_ABI && found->encode) return found;
        }
        return nullptr;
    }();
    return api;
}

QFont itemFont(const Item& item, int px, int stretch) {
    QFont f = ui::fontFor(item.face, px, item.bold);
    // Strokes on whole pixels, as a printer's dots fall, not smeared over two columns.
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStretch(stretch);
    return f;
}

// Narrows a text that is too wide for the rect, down to half its width; a text still too wide
// then gets smaller as well, so that a long stop name stays whole and legible.
QFont fittedFont(const Item& item, const QString& text, int width) {
    QFont f = itemFont(item, item.px, 100);
    const int advance = QFontMetrics(f).horizontalAdvance(text);
    if (!item.squeeze || advance <= width || advance <= 0) return f;
    constexpr int kMinStretch = 50;
    int stretch = std::max(kMinStretch, static_cast<int>(100LL * width / advance));
    for (;; --stretch) {
        f = itemFont(item, item.px, stretch);
        if (QFontMetrics(f).horizontalAdvance(text) <= width || stretch == kMinStretch) break;
    }
    int px = item.px;
    for (int w = QFontMetrics(f).horizontalAdvance(text); w > width && px > kMinFontPx;
         w = QFontMetrics(f).horizontalAdvance(text)) {
        px = std::max(kMinFontPx, std::min(px - 1, static_cast<int>(static_cast<long long>(px) * width / w)));
        f = itemFont(item, px, kMinStretch);
    }
    return f;
}

void paintText(QPainter& p, const Item& item, const QString& text) {
    if (text.isEmpty()) return;
    const QRect& r = item.rect;
    const QFont font = fittedFont(item, text, r.width());
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text);
    // Whole-pixel origins keep the strokes sharp.
    int x = r.left();
    if (item.align == HAlign::Center)
        x = r.left() + (r.width() - w) / 2;
    else if (item.align == HAlign::Right)
        x = r.left() + r.width() - w;
    int base = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
    if (item.valign == VAlign::Top)
        base = r.top() + fm.ascent();
    else if (item.valign == VAlign::Bottom)
        base = r.top() + r.height() - fm.descent();
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(item.color);
    p.drawText(QPoint(x, base), text);
    p.restore();
}

void paintBarcode(QPainter& p, const PluginDef& def, const Item& item, const QString& contents) {
    const std::vector<bool> modules = barcodeModules(item.barcode, contents);
    if (modules.empty()) return;
    // The rect holds the bars and a blank quiet zone on either side, all in whole pixels per
    // module. A rect too narrow for that gets no bars: a cut or crowded barcode would misread.
    const int n = static_cast<int>(modules.size());
    // With 80 modules and a 250-pixel rect, 250 / (80 + 20) gives 2 pixels per module. The bars
    // take 160 pixels and leave 45 on either side, more than the 20 that the quiet zones need.
    const int unit = item.rect.width() / (n + 2 * kBarcodeQuietModules);
    if (unit < 1) return;
    const int left = item.rect.left() + (item.rect.width() - unit * n) / 2;
    p.save();
    p.setClipRect(item.rect, Qt::IntersectClip);
    // Clears whatever earlier items drew here, so that the quiet zones and the gaps between bars
    // show plain paper.
    p.fillRect(item.rect, def.paper);
    for (int i = 0; i < n;) {
        if (!modules[i]) {
            ++i;
            continue;
        }
        // Neighbouring dark modules are filled as one rectangle, so a wide bar has no seams.
        int j = i;
        while (j < n && modules[j]) ++j;
        p.fillRect(QRect(left + i * unit, item.rect.top(), (j - i) * unit, item.rect.height()), item.color);
        i = j;
    }
    p.restore();
}

}  // namespace

QString fillTemplate(const PluginDef& def, const Template& t, const TicketInputs& in) {
    QString out;
    for (const Segment& s : t) {
        out += fieldText(def, s, in);
        // Stops as soon as the limit is passed, so the remaining fields are not expanded at all.
        if (out.size() > kMaxDrawnChars) return out.left(kMaxDrawnChars);
    }
    return out;
}

std::vector<ResolvedItem> resolveTicket(const PluginDef& def, const TicketInputs& in) {
    const bool barcodes =
        def.canBarcode && in.route >= 1 && in.route <= def.maxRoute && in.row >= def.stopFrom && in.row <= def.stopTo;
    std::vector<ResolvedItem> out;
    for (const Item& item : def.items) {
        if (item.kind == ItemKind::Barcode && !barcodes) continue;
        out.push_back({&item, fillTemplate(def, item.content, in)});
    }
    return out;
}

std::vector<bool> barcodeModules(BarcodeType type, const QString& contents) {
    if (contents.isEmpty() || contents.size() > kMaxBarcodeChars) return {};
    for (const QChar c : contents)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return {};
    // The writer would take other characters into CODE39 as pairs of the full-ASCII extension, or
    // a '*' as a stop character in the middle; a common reader reads either as something else.
    if (type == BarcodeType::Code39) {
        static const QString code39 = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
        for (const QChar c : contents)
            if (!code39.contains(c)) return {};
    }
    const fb_barcode_api* api = barcodeApi();
    if (!api) return {};
    const QByteArray text = contents.toLatin1();
    // Room for the widest of the formats (CODE39: 13 modules a character and the two stars).
    std::vector<unsigned char> modules(static_cast<std::size_t>(16 * text.size() + 64));
    std::size_t n = api->encode(moduleFormat(type), text.constData(), modules.data(), modules.size());
    if (n > modules.size()) {
        modules.resize(n);
        n = api->encode(moduleFormat(type), text.constData(), modules.data(), modules.size());
        if (n > modules.size()) return {};
    }
    return std::vector<bool>(modules.begin(), modules.begin() + static_cast<std::ptrdiff_t>(n));
}

void paintTicket(const PluginDef& def, const TicketInputs& in, QPainter& p) {
    const QRect paper(QPoint(0, 0), def.size);
    p.save();
    p.setClipRect(paper, Qt::IntersectClip);
    p.fillRect(paper, def.paper);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const ResolvedItem& r : resolveTicket(def, in)) {
        const Item& item = *r.item;
        switch (item.kind) {
        case ItemKind::Text: paintText(p, item, r.text); break;
        case ItemKind::Line: {
            QPen pen(item.color, item.width, item.dash ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(item.from, item.to);
            break;
        }
        case ItemKind::Box: {
            const QRect box = item.rect.adjusted(0, 0, -1, -1);
            p.setPen(item.width > 0 ? QPen(item.color, item.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                                    : QPen(Qt::NoPen));
            p.setBrush(item.fill ? QBrush(*item.fill) : QBrush(Qt::NoBrush));
            if (item.radius > 0) {
                p.setRenderHint(QPainter::Antialiasing, true);
                p.drawRoundedRect(box, item.radius, item.radius);
                p.setRenderHint(QPainter::Antialiasing, false);
            } else {
                p.drawRect(box);
            }
            p.setBrush(Qt::NoBrush);
            break;
        }
        case ItemKind::Barcode: paintBarcode(p, def, item, r.text); break;
        }
    }
    p.restore();
}

QImage renderTicket(const PluginDef& def, const TicketInputs& in) {
    QImage img(def.size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before painting starts.
    img.fill(Qt::white);
    QPainter p(&img);
    paintTicket(def, in, p);
    return img;
}

}  // namespace fb::ticket

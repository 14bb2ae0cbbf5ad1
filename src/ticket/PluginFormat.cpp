/*
 * Turns the text of a ticket plugin into a PluginDef, or into one message with its line number.
 * parsePlugin checks the bytes and decodes them; parseText then walks the lines section by
 * section, storing the header settings and parsing each [Draw] line with parseItem. The settings
 * are interpreted after the last line, when the number of barcode items is known. The helpers
 * report a mistake by throwing Failure through fail(), which ends the parse at once, and
 * parsePlugin catches it and fills in the result.
 */
#include "ticket/PluginFormat.h"

#include "ui/Fonts.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace fb::ticket {

namespace {

// Thrown by fail() and caught in parsePlugin. line counts from 1; 0 means that the fault belongs
// to no single line, such as a missing section.
struct Failure {
    int line;
    QString message;
};

// Being noreturn, it may stand as the last statement of a function that gives a value, as in
// toFlag, and code after a failed check can rely on what was checked.
[[noreturn]] void fail(int line, const QString& message) { throw Failure{line, message}; }

// The full-width space U+3000 counts as a blank, since Japanese input easily produces it. A
// carriage return does not; parseText takes it off the line itself.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); }

QString trimBlank(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// A plain decimal integer, optional minus sign, ASCII digits only.
std::optional<int> toInt(const QString& s, int lo, int hi) {
    // Seven characters at most, sign included, so the value stays below ten million and cannot
    // overflow below.
    if (s.isEmpty() || s.size() > 7) return std::nullopt;
    qsizetype i = 0;
    bool neg = false;
    if (s[0] == u'-') {
        neg = true;
        i = 1;
    }
    // A minus sign with nothing after it.
    if (i == s.size()) return std::nullopt;
    long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
        v = v * 10 + (s[i].unicode() - u'0');
    }
    if (neg) v = -v;
    // The range is tested with the sign applied: -5 for 0 to 99 is refused here.
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<int>(v);
}

std::vector<int> toInts(const QString& s, int count, int line, const QString& what, int lo = -kMaxCoordinate,
                        int hi = kMaxCoordinate) {
    // Empty parts are kept by split, so "1,2," counts as three, and "1,,3" has the right count for
    // three but fails on its empty middle number.
    const QStringList parts = s.split(u',');
    if (parts.size() != count)
        fail(line, QStringLiteral("%1 は数を %2 個、コンマで区切って書きます").arg(what).arg(count));
    std::vector<int> out;
    for (const QString& p : parts) {
        // Blanks around a number are allowed. In a [Draw] line such a list must then be quoted,
        // because tokenize ends a bare value at the first blank.
        const auto v = toInt(trimBlank(p), lo, hi);
        if (!v) fail(line, QStringLiteral("%1 の数が不正です").arg(what));
        out.push_back(*v);
    }
    return out;
}

QColor toColor(const QString& s, int line) {
    if (s.size() > 32 || !QColor::isValidColorName(s)) fail(line, QStringLiteral("色 %1 が不正です").arg(s));
    QColor c(s);
    // Colours are made opaque whatever was written: #80FF0000 gives the same red as #FF0000.
    c.setAlpha(255);
    return c;
}

// Takes exactly 0 or 1, so 01, yes or an empty value is an error and not a silent "no".
bool toFlag(const QString& s, int line, const QString& key) {
    if (s == u"1") return true;
    if (s == u"0") return false;
    fail(line, QStringLiteral("%1 は 0 か 1 です").arg(key));
}

// {stop}, {ticket:2}, {date:yyyy/MM/dd}; {{ and }} are literal braces.
Template parseTemplate(const QString& s, int line) {
    if (s.size() > kMaxTemplateChars) fail(line, QStringLiteral("文字列が長すぎます"));
    static const std::map<QString, Field> names = {
        {QStringLiteral("stop"), Field::Stop},       {QStringLiteral("date"), Field::Date},
        {QStringLiteral("time"), Field::Time},       {QStringLiteral("route"), Field::Route},
        {QStringLiteral("ticket"), Field::Ticket},   {QStringLiteral("row"), Field::Row},
        {QStringLiteral("company"), Field::Company},
    };
    // Runs of plain characters gather in literal and become one piece when a field or the end
    // comes. flush adds nothing for an empty run, so {stop}{row} gives two pieces and an empty
    // text gives none.
    Template t;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) t.push_back({Field::Literal, literal});
        literal.clear();
    };
    // Doubled braces are looked for before fields, from left to right: {{{stop}}} gives the
    // literal {, the field stop and the literal }.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'}') {
            if (i + 1 < s.size() && s[i + 1] == u'}') {
                literal += c;
                ++i;
                continue;
            }
            fail(line, QStringLiteral("対応する { のない } があります（} は }} と書きます）"));
        }
        if (c != u'{') {
            literal += c;
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == u'{') {
            literal += c;
            ++i;
            continue;
        }
        // The first } ends the field, so a format cannot hold one.
        const qsizetype close = s.indexOf(u'}', i + 1);
        if (close < 0) fail(line, QStringLiteral("{ が閉じていません"));
        const QString body = s.mid(i + 1, close - i - 1);
        // Split at the first colon, which leaves later ones to the format: {time:HH:mm} has the
        // name time and the format HH:mm.
        const qsizetype colon = body.indexOf(u':');
        const QString name = (colon < 0 ? body : body.left(colon)).toLower();
        const QString format = colon < 0 ? QString() : body.mid(colon + 1);
        const auto it = names.find(name);
        if (it == names.end()) fail(line, QStringLiteral("{%1} という項目はありません").arg(name));
        switch (it->second) {
        case Field::Route:
        case Field::Ticket:
        case Field::Row:
            // The format of a number field is its count of digits, 1 to 9; {ticket:} is the same
            // as {ticket}.
            if (!format.isEmpty() && !toInt(format, 1, 9)) fail(line, QStringLiteral("桁数は 1 から 9 です"));
            break;
        case Field::Stop:
        case Field::Company:
            if (!format.isEmpty()) fail(line, QStringLiteral("{%1} に書式は付けられません").arg(name));
            break;
        // Date and time formats are passed on as written, without a check here.
        default: break;
        }
        // The text before the field has to go in first, or the pieces would be out of order.
        flush();
        t.push_back({it->second, format});
        // Leaves i on the closing brace; the loop's own step moves past it.
        i = close;
    }
    flush();
    return t;
}

// hasValue tells a bare word like bold from bold= with an empty value; parseItem accepts the first
// as a flag and refuses the second.
struct Attr {
    QString value;
    bool hasValue = false;
};

// kind name=value name="quoted ""value""" flag ...
std::pair<QString, std::map<QString, Attr>> tokenize(const QString& s, int line) {
    // Reads one word per turn: a name up to a blank or =, then perhaps a value. The first word is
    // the kind of item and is kept out of attrs, so the line text text="{stop}" holds no
    // duplicate.
    QString kind;
    std::map<QString, Attr> attrs;
    qsizetype i = 0;
    bool first = true;
    while (true) {
        while (i < s.size() && isBlank(s[i])) ++i;
        if (i >= s.size()) break;
        QString name;
        while (i < s.size() && !isBlank(s[i]) && s[i] != u'=') name += s[i++];
        Attr a;
        if (i < s.size() && s[i] == u'=') {
            // The value must follow = directly. In px = 12 the word px ends without a value, and
            // the = that comes next is refused as a setting with no name.
            ++i;
            a.hasValue = true;
            // Quotes have a meaning only as the first character of a value; further on in a bare
            // value they are ordinary characters.
            if (i < s.size() && s[i] == u'"') {
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    if (s[i] == u'"') {
                        // Looks one character ahead: two quotes stand for one and the value goes
                        // on, a single one ends it. "a ""b""" reads as a "b".
                        if (i + 1 < s.size() && s[i + 1] == u'"') {
                            a.value += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    a.value += s[i++];
                }
                if (!closed) fail(line, QStringLiteral("\" が閉じていません"));
                // Without this, text="a"px=12 would be split into two settings although no blank
                // parts them.
                if (i < s.size() && !isBlank(s[i])) fail(line, QStringLiteral("\" の後に空白がありません"));
            } else {
                while (i < s.size() && !isBlank(s[i])) a.value += s[i++];
            }
        }
        // Names are lower-cased before the duplicate check, so PX and px count as the same
        // setting. Values keep their case.
        name = name.toLower();
        if (name.isEmpty()) fail(line, QStringLiteral("名前のない指定があります"));
        if (first) {
            if (a.hasValue) fail(line, QStringLiteral("行の初めに部品の種類（text, line, box, barcode）を書きます"));
            kind = name;
            first = false;
            continue;
        }
        if (attrs.count(name)) fail(line, QStringLiteral("%1 が二度指定されています").arg(name));
        attrs.emplace(name, a);
    }
    return {kind, attrs};
}

// Short names, in any letter case, stand for the program's own faces. Any other text is returned
// unchanged, to be used as a face name.
QString faceFor(const QString& v) {
    const QString l = v.toLower();
    if (l == u"gothic") return QString::fromUtf8(ui::kFaceGothic);
    if (l == u"mincho") return QString::fromUtf8(ui::kFaceMincho);
    if (l == u"pgothic") return QString::fromUtf8(ui::kFacePGothic);
    if (l == u"degita") return QString::fromLatin1(ui::kFaceDegitA);
    if (l == u"degitb") return QString::fromLatin1(ui::kFaceDegitB);
    if (l == u"degitc") return QString::fromLatin1(ui::kFaceDegitC);
    return v;
}

// Works in two passes: first every setting is checked against the list for its kind, then the
// values are read. A misspelt setting is thus an error and is not ignored.
Item parseItem(const QString& text, int line) {
    const auto tokens = tokenize(text, line);
    const QString& kind = tokens.first;
    const std::map<QString, Attr>& attrs = tokens.second;
    Item item;
    item.sourceLine = line;
    // A setting read further down must also be in the set of its kind here, or the loop below
    // refuses it first.
    QSet<QString> allowed;
    if (kind == u"text") {
        item.kind = ItemKind::Text;
        allowed = {"rect", "text", "font", "px", "bold", "align", "valign", "color", "fit"};
    } else if (kind == u"line") {
        item.kind = ItemKind::Line;
        allowed = {"from", "to", "width", "color", "dash"};
    } else if (kind == u"box") {
        item.kind = ItemKind::Box;
        allowed = {"rect", "width", "color", "fill", "radius"};
    } else if (kind == u"barcode") {
        item.kind = ItemKind::Barcode;
        allowed = {"rect", "type", "data", "color"};
    } else {
        fail(line, QStringLiteral("%1 という部品はありません").arg(kind));
    }
    // The map goes through names in alphabetical order, so of two wrong settings the one reported
    // need not be the one written first.
    for (const auto& [name, a] : attrs) {
        if (!allowed.contains(name)) fail(line, QStringLiteral("%1 に %2 は指定できません").arg(kind, name));
        // These two say all by being there, so they must come without a value; every other setting
        // must have one.
        const bool flag = name == u"bold" || name == u"dash";
        if (flag && a.hasValue) fail(line, QStringLiteral("%1 には値を付けません").arg(name));
        if (!flag && !a.hasValue) fail(line, QStringLiteral("%1 に値がありません").arg(name));
    }
    auto has = [&](const char* n) { return attrs.count(QString::fromLatin1(n)) > 0; };
    // at() throws std::out_of_range for a missing name, which parsePlugin does not catch. Ask
    // has() first, or go through need(), which turns a missing setting into a Failure.
    auto val = [&](const char* n) { return attrs.at(QString::fromLatin1(n)).value; };
    auto need = [&](const char* n) {
        if (!has(n)) fail(line, QStringLiteral("%1 に %2 がありません").arg(kind, QString::fromLatin1(n)));
        return val(n);
    };
    // Four numbers: x, y, width, height. "10,20,200,30" is a box 200 wide and 30 high with its
    // corner at 10,20. The corner may be negative, the sides may not be empty.
    auto rect = [&] {
        const auto v = toInts(need("rect"), 4, line, QStringLiteral("rect"));
        if (v[2] < 1 || v[3] < 1) fail(line, QStringLiteral("rect の幅と高さは 1 以上です"));
        return QRect(v[0], v[1], v[2], v[3]);
    };
    // Calls val(), so the setting must be known to be there. A value out of range is an error; it
    // is not moved to the nearest limit.
    auto number = [&](const char* n, int lo, int hi) {
        const auto v = toInt(val(n), lo, hi);
        if (!v) fail(line, QStringLiteral("%1 は %2 から %3 です").arg(QString::fromLatin1(n)).arg(lo).arg(hi));
        return *v;
    };
    // All four kinds allow color, so it is read once here. Without it the item keeps its default.
    if (has("color")) item.color = toColor(val("color"), line);

    switch (item.kind) {
    case ItemKind::Text: {
        item.rect = rect();
        item.content = parseTemplate(need("text"), line);
        item.face = QString::fromUtf8(ui::kFaceGothic);
        if (has("font")) {
            const QString f = val("font");
            if (f.isEmpty() || f.size() > 64) fail(line, QStringLiteral("font が不正です"));
            item.face = faceFor(f);
        }
        // Without px the text is as tall as its rect, held within the font limits, so rect has to
        // be read before this. A written px outside the limits is refused instead.
        item.px =
            has("px") ? number("px", kMinFontPx, kMaxFontPx) : std::clamp(item.rect.height(), kMinFontPx, kMaxFontPx);
        item.bold = has("bold");
        if (has("align")) {
            const QString a = val("align").toLower();
            if (a == u"left")
                item.align = HAlign::Left;
            else if (a == u"center")
                item.align = HAlign::Center;
            else if (a == u"right")
                item.align = HAlign::Right;
            else
                fail(line, QStringLiteral("align は left, center, right のどれかです"));
        }
        if (has("valign")) {
            const QString a = val("valign").toLower();
            if (a == u"top")
                item.valign = VAlign::Top;
            else if (a == u"middle")
                item.valign = VAlign::Middle;
            else if (a == u"bottom")
                item.valign = VAlign::Bottom;
            else
                fail(line, QStringLiteral("valign は top, middle, bottom のどれかです"));
        }
        if (has("fit")) {
            const QString a = val("fit").toLower();
            if (a == u"squeeze")
                item.squeeze = true;
            else if (a == u"none")
                item.squeeze = false;
            else
                fail(line, QStringLiteral("fit は squeeze か none です"));
        }
        break;
    }
    // Both ends are required, and no check asks that they differ.
    case ItemKind::Line: {
        const auto f = toInts(need("from"), 2, line, QStringLiteral("from"));
        const auto t = toInts(need("to"), 2, line, QStringLiteral("to"));
        item.from = QPoint(f[0], f[1]);
        item.to = QPoint(t[0], t[1]);
        if (has("width")) item.width = number("width", 1, kMaxLineWidth);
        item.dash = has("dash");
        break;
    }
    case ItemKind::Box:
        item.rect = rect();
        // A box may have width 0, while for a line the width starts at 1.
        if (has("width")) item.width = number("width", 0, kMaxLineWidth);
        if (has("fill")) item.fill = toColor(val("fill"), line);
        if (has("radius")) item.radius = number("radius", 0, 64);
        break;
    case ItemKind::Barcode: {
        item.rect = rect();
        // The data are a template like a text's, so a barcode can be built from fields, for
        // example {route:3}{ticket:4}.
        item.content = parseTemplate(need("data"), line);
        if (has("type")) {
            const QString a = val("type").toLower();
            // Three spellings of one and the same code.
            if (a == u"codabar" || a == u"nw7" || a == u"nw-7")
                item.barcode = BarcodeType::Codabar;
            else if (a == u"itf")
                item.barcode = BarcodeType::Itf;
            else if (a == u"code39")
                item.barcode = BarcodeType::Code39;
            else if (a == u"code128")
                item.barcode = BarcodeType::Code128;
            else
                fail(line, QStringLiteral("type は nw7, itf, code39, code128 のどれかです"));
        }
        break;
    }
    }
    return item;
}

enum class Section { None, Header, Notes, Companies, Draw };

// Goes over the lines once, filling def with companies and items but only collecting header
// settings and notes. The second half interprets the settings, when all sections have been seen.
// Sections after [4SP] may therefore come in any order.
PluginDef parseText(const QString& text) {
    PluginDef def;
    // The line is kept with the value because the value is judged after the loop, when the line is
    // long past.
    std::map<QString, std::pair<QString, int>> header;  // key -> value, line
    QStringList notes;
    QSet<QString> seen;
    Section section = Section::None;
    int barcodeItems = 0;

    // Empty lines stay in the list, so n + 1 is the line number an editor shows.
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int line = static_cast<int>(n + 1);
        QString raw = lines[n];
        if (raw.endsWith(u'\r')) raw.chop(1);
        // Measured before anything is skipped, so the limit holds for comments and notes too.
        if (raw.size() > kMaxLineChars) fail(line, QStringLiteral("行が長すぎます"));
        const QString t = trimBlank(raw);
        // Stands before the section switch, so a line starting with ; is a comment in every
        // section; in [Notes] it does not become part of the text.
        if (t.startsWith(u';')) continue;
        // This too applies inside [Notes]: a note line wholly in square brackets is taken as a
        // heading, and fails if no section has that name.
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            const QString name = trimBlank(t.mid(1, t.size() - 2)).toLower();
            if (seen.contains(name)) fail(line, QStringLiteral("[%1] が二つあります").arg(name));
            if (section == Section::None && name != u"4sp") fail(line, QStringLiteral("最初の段落は [4SP] です"));
            seen.insert(name);
            if (name == u"4sp")
                section = Section::Header;
            else if (name == u"notes")
                section = Section::Notes;
            else if (name == u"companies")
                section = Section::Companies;
            else if (name == u"draw")
                section = Section::Draw;
            else
                fail(line, QStringLiteral("[%1] という段落はありません").arg(name));
            continue;
        }
        switch (section) {
        case Section::None:
            if (!t.isEmpty()) fail(line, QStringLiteral("最初の段落は [4SP] です"));
            break;
        case Section::Header: {
            if (t.isEmpty()) break;
            // Split at the first =, so a value may hold more of them: Name=A=B gives the key name
            // and the value A=B.
            const qsizetype eq = t.indexOf(u'=');
            if (eq < 0) fail(line, QStringLiteral("名前=値 の形で書きます"));
            const QString key = trimBlank(t.left(eq)).toLower();
            if (header.count(key)) fail(line, QStringLiteral("%1 が二度指定されています").arg(key));
            // Any key is accepted for now; those nobody asks for are refused after the loop.
            header.emplace(key, std::make_pair(trimBlank(t.mid(eq + 1)), line));
            break;
        }
        // Kept untrimmed and with empty lines, since indents and paragraphs belong to the notes.
        case Section::Notes: notes << raw; break;
        case Section::Companies:
            if (t.isEmpty()) break;
            if (t.size() > kMaxCompanyChars) fail(line, QStringLiteral("社名が長すぎます"));
            if (def.companies.size() >= kMaxCompanies) fail(line, QStringLiteral("社名が多すぎます"));
            // Trimmed but otherwise as written, in the order of the file.
            def.companies << t;
            break;
        case Section::Draw:
            if (t.isEmpty()) break;
            if (static_cast<int>(def.items.size()) >= kMaxItems) fail(line, QStringLiteral("部品が多すぎます"));
            // Items keep the order of their lines.
            def.items.push_back(parseItem(t, line));
            if (def.items.back().kind == ItemKind::Barcode) ++barcodeItems;
            break;
        }
    }
    if (!seen.contains(QStringLiteral("4sp"))) fail(0, QStringLiteral("[4SP] がありません"));

    // Hands out a setting and removes it, so what is left in header at the end is exactly what no
    // one knows. A new setting needs its own take() before that check.
    auto take = [&](const char* key) -> std::optional<std::pair<QString, int>> {
        const auto it = header.find(QString::fromLatin1(key));
        if (it == header.end()) return std::nullopt;
        // Copied, because the erase below destroys the entry.
        auto v = it->second;
        header.erase(it);
        return v;
    };
    const auto format = take("format");
    if (!format || format->first != u"1") fail(format ? format->second : 0, QStringLiteral("Format=1 がありません"));
    const auto size = take("size");
    if (!size) fail(0, QStringLiteral("Size がありません"));
    {
        const auto v = toInts(size->first, 2, size->second, QStringLiteral("Size"));
        if (v[0] < kMinPreviewSide || v[0] > kMaxPreviewSide || v[1] < kMinPreviewSide || v[1] > kMaxPreviewSide)
            fail(size->second,
                 QStringLiteral("Size の幅と高さは %1 から %2 です").arg(kMinPreviewSide).arg(kMaxPreviewSide));
        def.size = QSize(v[0], v[1]);
    }
    if (const auto v = take("name")) {
        if (v->first.size() > 80) fail(v->second, QStringLiteral("Name が長すぎます"));
        def.name = v->first;
    }
    if (const auto v = take("paper")) def.paper = toColor(v->first, v->second);
    if (const auto v = take("company")) {
        if (v->first.size() > kMaxCompanyChars) fail(v->second, QStringLiteral("社名が長すぎます"));
        def.company = v->first;
    }
    if (const auto v = take("date")) def.canDate = toFlag(v->first, v->second, QStringLiteral("Date"));
    if (const auto v = take("time")) def.canTime = toFlag(v->first, v->second, QStringLiteral("Time"));
    if (const auto v = take("route")) def.canRoute = toFlag(v->first, v->second, QStringLiteral("Route"));
    if (const auto v = take("stop")) def.canStop = toFlag(v->first, v->second, QStringLiteral("Stop"));
    if (const auto v = take("barcode")) def.canBarcode = toFlag(v->first, v->second, QStringLiteral("Barcode"));

    // Defaults, set before the settings that may replace them: a file with two barcode items and
    // no BarcodeCount gets 2, and with BarcodeCount=1 it gets 1.
    def.barcodeCount = barcodeItems;
    def.barcodeScheme = 1;
    def.maxRoute = kMaxRouteNumber;
    def.stopFrom = 1;
    def.stopTo = 301;
    if (const auto v = take("barcodecount")) {
        const auto c = toInt(v->first, 0, 99);
        if (!c) fail(v->second, QStringLiteral("BarcodeCount は 0 から 99 です"));
        def.barcodeCount = *c;
    }
    if (const auto v = take("barcodescheme")) {
        const QString s = v->first.toLower();
        // The numbers match the default above: 1 is serial, 2 is route.
        if (s == u"serial")
            def.barcodeScheme = 1;
        else if (s == u"route")
            def.barcodeScheme = 2;
        else
            fail(v->second, QStringLiteral("BarcodeScheme は serial か route です"));
    }
    if (const auto v = take("maxroute")) {
        const auto c = toInt(v->first, 1, kMaxRouteNumber);
        if (!c) fail(v->second, QStringLiteral("MaxRoute は 1 から %1 です").arg(kMaxRouteNumber));
        def.maxRoute = *c;
    }
    if (const auto v = take("stoprange")) {
        const auto r = toInts(v->first, 2, v->second, QStringLiteral("StopRange"), 0, kMaxStopNumber);
        // toInts has already held both numbers within 0 to kMaxStopNumber; what this adds is their
        // order. "20,5" fails, "5,5" is a range of one stop.
        if (r[0] < 0 || r[1] > kMaxStopNumber || r[0] > r[1]) fail(v->second, QStringLiteral("StopRange が不正です"));
        def.stopFrom = r[0];
        def.stopTo = r[1];
    }
    // Comes after the barcode settings have been read, so they are still checked for mistakes in a
    // plugin without barcodes, and then all five are zero.
    if (!def.canBarcode) def.barcodeCount = def.barcodeScheme = def.maxRoute = def.stopFrom = def.stopTo = 0;
    // The first leftover by alphabet is reported, with the line it was written on.
    if (!header.empty()) {
        const auto& [key, v] = *header.begin();
        fail(v.second, QStringLiteral("%1 という設定はありません").arg(key));
    }
    if (def.items.empty()) fail(0, QStringLiteral("[Draw] に部品がありません"));

    while (!notes.isEmpty() && trimBlank(notes.front()).isEmpty()) notes.removeFirst();
    while (!notes.isEmpty() && trimBlank(notes.back()).isEmpty()) notes.removeLast();
    // Blank lines at both ends are gone by now, those between paragraphs stay. The limit below
    // counts this trimmed text, line breaks included.
    def.notes = notes.join(u'\n');
    if (def.notes.size() > kMaxNotesChars) fail(0, QStringLiteral("特記事項が長すぎます"));
    return def;
}

}  // namespace

ParseResult parsePlugin(const QByteArray& bytes) {
    ParseResult r;
    if (bytes.size() > kMaxFileBytes) {
        r.error = QStringLiteral("ファイルが大きすぎます");
        return r;
    }
    QByteArray b = bytes;
    // Dropped so that the first line can start with its bracket.
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    // A zero byte is valid UTF-8, so the decoder would let it through. UTF-16 text with ASCII
    // letters is also caught here.
    if (b.contains('\0')) {
        r.error = QStringLiteral("テキストファイルではありません");
        return r;
    }
    // Stateless makes a character cut off at the end of the bytes an error; otherwise the decoder
    // would wait for the rest of it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(b);
    if (utf8.hasError()) {
        r.error = QStringLiteral("UTF-8 の文字として読めないところがあります");
        return r;
    }
    try {
        // The result is assigned when parseText has returned, so after a Failure r.plugin holds
        // nothing of the half-read file.
        r.plugin = parseText(text);
    } catch (const Failure& f) {
        r.errorLine = f.line;
        r.error = f.message;
    }
    return r;
}

ParseResult loadPlugin(const QString& path) {
    ParseResult r;
    if (path.isEmpty()) {
        r.error = QStringLiteral("ファイルが指定されていません");
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("ファイルを開けません");
        return r;
    }
    // One byte more than allowed is enough for parsePlugin to see that the file is too large,
    // without reading all of it into memory.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    return parsePlugin(bytes);
}

}  // namespace fb::ticket

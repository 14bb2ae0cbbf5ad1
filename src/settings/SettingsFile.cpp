#include "settings/SettingsFile.h"

#include "base/Cp932.h"
#include "base/InstallLayout.h"

#include <QtEndian>

#include <variant>

namespace fb::settings::settingsfile {
namespace {

// Rows 1 to 70 in file order; the same walk writes and reads, so the two cannot drift apart. Rows
// 1 to 65 are the catalog's, each stored by the type of its member.
template <class V>
void visitRows(V& v, Contents& c) {
    for (const SettingRow& row : kSettingsCatalog)
        std::visit([&](auto member) { v.value(c.settings.*member); }, row.member);

    CtrlDataRecord& k = c.ctrl;
    v.i16(k.EntryPanel);
    v.i32(k.ScrollSpeed);
    v.i32(k.ScrollInterval);
    v.i16(k.LateNightFare);
    v.i16(k.PreviewOpen);
    v.i32(k.PanelLeft);
    v.i32(k.PanelTop);

    v.i32(c.form.BoardLeft);
    v.i32(c.form.BoardTop);

    for (base::Colour& col : c.customColors) v.colour(col);
    v.i16(c.digitCount);
    for (DigitFormat& d : c.digits) {
        v.i16(d.Shift);
        v.i16(d.ZeroMode);
        v.i16(d.FillZero);
    }
}

struct Writer {
    QByteArray out;
    template <class T>
    void put(T value) {
        char b[sizeof(T)];
        qToLittleEndian(value, b);
        out.append(b, sizeof(T));
    }
    void i16(std::int16_t& v) { put(v); }
    void i32(std::int32_t& v) { put(v); }
    void colour(base::Colour& v) { put(v); }
    void value(std::int16_t& v) { i16(v); }
    void value(base::Colour& v) { colour(v); }
    void value(QString& t) { text(t); }
    void text(QString& t) {
        QByteArray bytes = base::cp932::encode(t).bytes;
        if (bytes.size() > kMaxTextBytes) {
            // Cut at a character boundary so that the stored text stays whole characters.
            qsizetype end = 0;
            while (end < bytes.size()) {
                const qsizetype step = base::cp932::isLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
                if (end + step > kMaxTextBytes) break;
                end += step;
            }
            bytes.truncate(end);
        }
        put(static_cast<std::uint16_t>(bytes.size()));
        out.append(bytes);
    }
};

struct Reader {
    const QByteArray& in;
    qsizetype pos = 0;
    bool ended = false;

    // The next n bytes, or nullptr when the input holds fewer; from then on everything is missing.
    const char* take(qsizetype n) {
        if (ended || in.size() - pos < n) {
            ended = true;
            return nullptr;
        }
        const char* p = in.constData() + pos;
        pos += n;
        return p;
    }
    template <class T>
    T get() {
        const char* p = take(sizeof(T));
        return p ? qFromLittleEndian<T>(p) : T{};
    }
    void i16(std::int16_t& v) { v = get<std::int16_t>(); }
    void i32(std::int32_t& v) { v = get<std::int32_t>(); }
    void colour(base::Colour& v) { v = get<base::Colour>(); }
    void value(std::int16_t& v) { i16(v); }
    void value(base::Colour& v) { colour(v); }
    void value(QString& t) { text(t); }
    void text(QString& t) {
        const auto n = get<std::uint16_t>();
        const char* p = ended ? nullptr : take(n);
        t = p ? base::cp932::decode(p, n) : QString();
    }
};

}  // namespace

QByteArray encode(const Contents& c) {
    Contents copy = c;
    copy.digitCount = kFareCells;
    Writer w;
    w.out.reserve(1024);
    visitRows(w, copy);
    return w.out;
}

Decoded decode(const QByteArray& bytes) {
    Decoded d;
    Reader r{bytes};
    visitRows(r, d.contents);
    d.complete = !r.ended;
    return d;
}

QString defaultPath() { return base::currentLayout().settingsPath; }

}  // namespace fb::settings::settingsfile

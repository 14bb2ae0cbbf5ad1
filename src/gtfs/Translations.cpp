/*
 * Reads the feed's translations into tables for stops, routes and headsigns, each split by
 * language and keyed by record id or by original text. The heading decides which of two file
 * layouts is read, and rows in a language not handled here are skipped. Lookups then go from the
 * most specific key to the text.
 */
#include "gtfs/Translations.h"

#include "gtfs/FeedTable.h"

#include <string>

namespace fb::gtfs {

namespace {

QString cutText(std::string_view f) {
    QString t = QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size())).trimmed();
    if (t.size() > kMaxTranslationChars) {
        qsizetype n = kMaxTranslationChars;
        if (t.at(n - 1).isHighSurrogate()) --n;
        t.truncate(n);
    }
    return t;
}

}  // namespace

// Case and underscores are evened out first, so "zh_TW" becomes "zh-tw" and gives ZhHant. A tag
// that matches nothing, such as plain "ja", gives no language.
std::optional<Language> languageOfTag(std::string_view tag) {
    if (tag.size() > 32) return std::nullopt;
    std::string t;
    for (const char c : tag) t += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Matches the whole tag or a prefix that ends at a hyphen: "en-US" is English, "eng" is not.
    const auto is = [&](std::string_view lang) {
        return t == lang || (t.size() > lang.size() && t.compare(0, lang.size(), lang) == 0 && t[lang.size()] == '-');
    };
    if (t == "ja-hrkt" || t == "ja-kana" || t == "ja-hira") return Language::Kana;
    if (is("en")) return Language::En;
    if (is("ko")) return Language::Ko;
    if (is("zh-hant") || t == "zh-tw" || t == "zh-hk" || t == "zh-mo") return Language::ZhHant;
    // Plain "zh" counts as Simplified. It is compared exactly, because a prefix match would also
    // take in tags such as "zh-mo-x" that name another region.
    if (is("zh-hans") || t == "zh" || t == "zh-cn" || t == "zh-sg") return Language::ZhHans;
    return std::nullopt;
}

QString languageTag(Language l) {
    switch (l) {
    case Language::Kana: return QStringLiteral("ja-Hrkt");
    case Language::En: return QStringLiteral("en");
    case Language::ZhHans: return QStringLiteral("zh-Hans");
    case Language::ZhHant: return QStringLiteral("zh-Hant");
    case Language::Ko: return QStringLiteral("ko");
    }
    return {};
}

// The record's own id wins over its parent's, and both win over the text. With no match the result
// is an empty string.
QString NameTable::find(Language l, const QString& id, const QString& parentId, const QString& text) const {
    const auto& ids = byId[static_cast<size_t>(l)];
    if (!ids.isEmpty()) {
        if (!id.isEmpty())
            if (const auto it = ids.constFind(id); it != ids.constEnd()) return *it;
        if (!parentId.isEmpty())
            if (const auto it = ids.constFind(parentId); it != ids.constEnd()) return *it;
    }
    return byText[static_cast<size_t>(l)].value(text);
}

// Returns false only for missing columns, which is checked before any row is read, so out is then
// unchanged. The error pointer may be null.
bool readTranslationTable(TableReader& t, Translations& out, QString* error) {
    const auto fail = [&](const QString& e) {
        if (error) *error = e;
        return false;
    };
    if (t.column("trans_id") >= 0) {
        // First edition: the Japanese text is the key, of stop, route and headsign names alike.
        const int cKey = t.column("trans_id"), cLang = t.column("lang"), cText = t.column("translation");
        if (cLang < 0 || cText < 0)
            return fail(QStringLiteral("translations.txt 1 行目: 列 lang と translation が必要です"));
        while (t.next()) {
            const std::optional<Language> lang = languageOfTag(t.field(cLang));
            if (!lang || t.field(cText).empty() || t.field(cKey).empty()) continue;
            const size_t l = static_cast<size_t>(*lang);
            const QString key = t.text(cKey), text = cutText(t.field(cText));
            for (NameTable* table : {&out.stops, &out.routes, &out.headsigns})
                if (!table->byText[l].contains(key)) table->byText[l].insert(key, text);
        }
        return true;
    }
    if (t.column("table_name") >= 0) {
        const int cTable = t.column("table_name"), cField = t.column("field_name");
        const int cLang = t.column("language"), cText = t.column("translation");
        const int cRec = t.column("record_id"), cValue = t.column("field_value");
        if (cField < 0 || cLang < 0 || cText < 0)
            return fail(QStringLiteral("translations.txt 1 行目: 列 field_name, language, translation が必要です"));
        while (t.next()) {
            const std::optional<Language> lang = languageOfTag(t.field(cLang));
            if (!lang || t.field(cText).empty()) continue;
            const std::string_view table = t.field(cTable), field = t.field(cField);
            NameTable* names = nullptr;
            if (table == "stops" && field == "stop_name")
                names = &out.stops;
            else if (table == "routes" && (field == "route_long_name" || field == "route_short_name"))
                names = &out.routes;
            else if (table == "trips" && field == "trip_headsign")
                names = &out.headsigns;
            // Rows for other tables or fields are ignored. Long and short route names share one
            // table, so either can be found by its text.
            if (!names) continue;
            const size_t l = static_cast<size_t>(*lang);
            // A row with a record id is stored under that id alone, even if it also has a field
            // value. With neither, it is dropped.
            if (!t.field(cRec).empty())
                names->byId[l].insert(t.text(cRec), cutText(t.field(cText)));
            else if (!t.field(cValue).empty())
                names->byText[l].insert(t.text(cValue), cutText(t.field(cText)));
        }
        return true;
    }
    return fail(QStringLiteral("translations.txt 1 行目: 列 trans_id (第1版) か table_name (GTFS) が必要です"));
}

}  // namespace fb::gtfs

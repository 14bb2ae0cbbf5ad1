#pragma once
// translations.txt of a feed: the names of stops, routes and trip headsigns in the languages the
// board and the announcements know (en, zh-Hans, zh-Hant, ko) and the kana reading (ja-Hrkt). Both
// forms of the file are read:
//
//   trans_id,lang,translation                        the Japanese text itself is the key, of any
//   柏町1丁目,en,Kashiwamachi 1-chome                   name it stands for
//
//   table_name,field_name,language,translation,record_id,record_sub_id,field_value
//   stops,stop_name,en,Kashiwamachi 1-chome,S1,,      by the record's id
//   stops,stop_name,en,Kashiwamachi 1-chome,,,柏町1丁目  or by the Japanese text
//
// Language tags are compared without regard to case, and the usual variants are taken for the
// language they name (en-US, zh-CN, zh-TW, zh-HK, ko-KR, ja-Kana, zh_CN). A text is cut to
// kMaxTranslationChars; lines of other tables, fields or languages are passed over.

#include <QHash>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace fb::gtfs {

class TableReader;

enum class Language { Kana, En, ZhHans, ZhHant, Ko };
inline constexpr size_t kLanguages = 5;
// The languages other than the reading, in the order the files name them.
inline constexpr std::array<Language, 4> kOtherLanguages{Language::En, Language::Ko, Language::ZhHans,
                                                         Language::ZhHant};

inline constexpr int kMaxTranslationChars = 200;

// The language a tag names, if it is one of ours: "EN-us" → En, "zh-TW" → ZhHant, "ja-Hrkt" → Kana.
std::optional<Language> languageOfTag(std::string_view tag);
// The tag as the files write it: "en", "ko", "zh-Hans", "zh-Hant", "ja-Hrkt".
QString languageTag(Language l);

// The names of one kind of record in every language: by the record's id and by the Japanese text.
struct NameTable {
    std::array<QHash<QString, QString>, kLanguages> byId, byText;
    // The record's name in l: by id, then by the id of its parent (a platform's station), then by
    // its Japanese text. Empty when the feed has none.
    QString find(Language l, const QString& id, const QString& parentId, const QString& text) const;
};

struct Translations {
    NameTable stops, routes, headsigns;
};

// Reads the open table t into out. False when its header is neither form (error says why, in
// Japanese); the caller checks t for a fault of the file itself after.
bool readTranslationTable(TableReader& t, Translations& out, QString* error);

}  // namespace fb::gtfs

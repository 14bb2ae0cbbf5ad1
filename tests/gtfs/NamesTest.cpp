// Names in other languages: translations.txt in both forms into Nstops.csv, routes.csv and the
// tapes of other languages; the Hepburn table; English names made from readings with sign words.

#include "GtfsTestUtil.h"

#include "base/Csv.h"
#include "gtfs/EnglishNames.h"
#include "gtfs/GtfsImport.h"
#include "gtfs/LanguageTapes.h"
#include "gtfs/Romaji.h"
#include "gtfs/StopNames.h"
#include "gtfs/Translations.h"
#include "stops/StopsFile.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

using namespace fb;
using namespace fb::gtfs;
using gtfstest::fileBytes;
using gtfstest::MiniFeed;

namespace {

// One route over a platform of a station, a hospital and a station: 柏町1丁目 → 市立病院前 → 帯広駅.
MiniFeed namesFeed(const QString& translations) {
    MiniFeed f;
    f.files[QStringLiteral("agency.txt")] = QStringLiteral("agency_id,agency_name\nA,試験バス\n");
    f.files[QStringLiteral("stops.txt")] = QStringLiteral(
        "stop_id,stop_name,zone_id,parent_station\n"
        "ST,柏町1丁目,,\n"
        "P1,柏町1丁目,Z1,ST\n"
        "H,市立病院前,Z2,\n"
        "E,帯広駅,Z3,\n");
    f.files[QStringLiteral("routes.txt")] =
        QStringLiteral("route_id,agency_id,route_short_name,route_long_name\nR1,A,,柏町線\n");
    f.files[QStringLiteral("trips.txt")] =
        QStringLiteral("route_id,service_id,trip_id,trip_headsign,direction_id\nR1,W,T1,帯広駅,0\n");
    f.files[QStringLiteral("stop_times.txt")] = QStringLiteral(
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
        "T1,08:00:00,08:00:00,P1,1\n"
        "T1,08:10:00,08:10:00,H,2\n"
        "T1,08:20:00,08:20:00,E,3\n");
    f.files[QStringLiteral("calendar.txt")] = QStringLiteral(
        "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
        "W,1,1,1,1,1,0,0,20240401,20250331\n");
    if (!translations.isEmpty()) f.files[QStringLiteral("translations.txt")] = translations;
    return f;
}

// The new form, keyed by record id and by field value, with tags as feeds write them.
const QString kNewForm = QStringLiteral(
    "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
    "stops,stop_name,EN-us,Kashiwamachi 1-chome,ST,,\n"
    "stops,stop_name,ko-KR,가시와마치 1초메,ST,,\n"
    "stops,stop_name,zh-CN,柏町一丁目,ST,,\n"
    "stops,stop_name,ja-Hrkt,かしわまちいっちょうめ,ST,,\n"
    "stops,stop_name,JA-HRKT,いちりつびょういんまえ,H,,\n"
    "stops,stop_name,ko,시립병원앞,,,市立病院前\n"
    "stops,stop_name,en,Obihiro Station,,,帯広駅\n"
    "stops,stop_name,zh-TW,帶廣站,,,帯広駅\n"
    "stops,stop_name,fr,Gare d'Obihiro,,,帯広駅\n"
    "stops,stop_name,ja-hrkt,おびひろえき,,,帯広駅\n"
    "routes,route_long_name,en,Kashiwa Line,R1,,\n"
    "trips,trip_headsign,en,Obihiro,T1,,\n"
    "agency,agency_name,en,Test Bus,A,,\n");

// The first edition: the Japanese text is the key.
const QString kOldForm = QStringLiteral(
    "trans_id,lang,translation\n"
    "柏町1丁目,ja,柏町1丁目\n"
    "柏町1丁目,en,Kashiwamachi 1-chome\n"
    "柏町1丁目,ja-Hrkt,かしわまちいっちょうめ\n"
    "市立病院前,ja-Hrkt,いちりつびょういんまえ\n"
    "帯広駅,zh-tw,帶廣站\n"
    "帯広駅,ja-Hrkt,おびひろえき\n"
    "柏町線,en,Kashiwa Line\n");

// Files compared as text, so that a failure shows the lines.
QString csvFile(const char* lines) { return QString::fromUtf8(QByteArray("\xEF\xBB\xBF") + lines); }
QString tapeText(const ImportResult& r, int n, const char* language) {
    return QString::fromUtf8(fileBytes(r, QStringLiteral("%1tp.%2.csv").arg(n).arg(QLatin1String(language))));
}

struct Imported {
    ImportResult r;
    std::vector<stops::StopRow> rows;
    QStringList index;  // the route's line of routes.csv
    QStringList header;
};

Imported importNames(const QString& translations) {
    Imported i;
    i.r = importFeed(gtfstest::feedOf(namesFeed(translations)));
    if (!i.r.error.isEmpty() || i.r.routes.empty()) return i;
    i.rows = stops::readStops(fileBytes(i.r, stops::stopsFileName(i.r.routes.front().number))).rows;
    const base::csv::Table t = base::csv::parse(QString::fromUtf8(fileBytes(i.r, kIndexFile)));
    if (t.lines.size() >= 2) {
        i.header = t.lines[0].fields;
        i.index = t.lines[1].fields;
    }
    return i;
}

QString indexField(const Imported& i, const char* column) {
    return i.index.value(i.header.indexOf(QLatin1String(column)));
}

TEST(Names, TheNewFormGivesEveryLanguageByRecordIdOrTextAndAPlatformItsStations) {
    const Imported i = importNames(kNewForm);
    ASSERT_TRUE(i.r.error.isEmpty()) << i.r.error.toStdString();
    ASSERT_EQ(i.rows.size(), 3u);
    const int n = i.r.routes.front().number;
    // The platform has no line of its own: the station's names. The hospital has only a reading
    // and a Korean name: its English is made. The station is keyed by its Japanese name.
    EXPECT_EQ(i.rows[0].nameEn, QStringLiteral("Kashiwamachi 1-chome"));
    EXPECT_EQ(i.rows[0].nameEnSource, stops::NameSource::Feed);
    EXPECT_EQ(i.rows[0].nameKo, QStringLiteral("가시와마치 1초메"));
    EXPECT_EQ(i.rows[0].nameZhHans, QStringLiteral("柏町一丁目"));
    EXPECT_EQ(i.rows[0].nameZhHant, QString());
    EXPECT_EQ(i.rows[1].nameEn, QStringLiteral("Ichiritsu Hospital"));
    EXPECT_EQ(i.rows[1].nameEnSource, stops::NameSource::Made);
    EXPECT_EQ(i.rows[1].nameKo, QStringLiteral("시립병원앞"));
    EXPECT_EQ(i.rows[2].nameEn, QStringLiteral("Obihiro Station"));
    EXPECT_EQ(i.rows[2].nameZhHant, QStringLiteral("帶廣站"));
    EXPECT_EQ(i.rows[2].reading, QStringLiteral("おびひろえき"));

    EXPECT_EQ(indexField(i, "route_name_en"), QStringLiteral("Kashiwa Line"));
    EXPECT_EQ(indexField(i, "headsign_en"), QStringLiteral("Obihiro"));
    EXPECT_EQ(indexField(i, "first_stop_en"), QStringLiteral("Kashiwamachi 1-chome"));
    EXPECT_EQ(indexField(i, "last_stop_en"), QStringLiteral("Obihiro Station"));

    // The tapes: the headsign's English in the greeting; a line without a name in that language
    // left out; no file for a language with no line (the Chinese of the first stop is never said).
    EXPECT_EQ(tapeText(i.r, n, "en"), csvFile("line,text\r\n"
                                              "1,This bus is bound for Obihiro.\r\n"
                                              "2,The next stop is Ichiritsu Hospital.\r\n"
                                              "3,\"The next stop is Obihiro Station, the last stop.\"\r\n"));
    EXPECT_EQ(tapeText(i.r, n, "ko"), csvFile("line,text\r\n2,다음 정류장은 시립병원앞입니다.\r\n"));
    EXPECT_EQ(tapeText(i.r, n, "zh-Hant"), csvFile("line,text\r\n1,本車開往帶廣站。\r\n3,下一站是終點站帶廣站。\r\n"));
    for (const OutputFile& f : i.r.files)
        EXPECT_FALSE(f.name.contains(QLatin1String("zh-Hans"))) << f.name.toStdString();

    // names.csv gathers the names of the feed's stops, once each, for search.
    EXPECT_EQ(QString::fromUtf8(fileBytes(i.r, kNamesFile)),
              csvFile("stop_name,name_en,name_en_source,name_ko,name_zh_hans,name_zh_hant\r\n"
                      "柏町1丁目,Kashiwamachi 1-chome,feed,가시와마치 1초메,柏町一丁目,\r\n"
                      "市立病院前,Ichiritsu Hospital,made,시립병원앞,,\r\n"
                      "帯広駅,Obihiro Station,feed,,,帶廣站\r\n"));
}

TEST(Names, TheNamesFileReadsBackAndADamagedOneGivesNoRows) {
    const std::vector<StopNameRow> rows{
        {QStringLiteral("駅前, \"北\""), QStringLiteral("Ekimae, \"North\""), stops::NameSource::Made, {}, {}, {}},
        {QStringLiteral("港"),
         {},
         stops::NameSource::None,
         QStringLiteral("항구"),
         QStringLiteral("港"),
         QStringLiteral("港")},
    };
    const StopNamesRead back = readStopNames(writeStopNames(rows));
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.rows, rows);
    const struct {
        const char* bytes;
        const char* error;
    } bad[] = {
        {"name_en\r\nX\r\n", "stop_name"},
        {"stop_name,name_en\r\n\"A,B\r\n", "names.csv"},
        {"stop_name\r\n\xff\xfe\r\n", "UTF-8"},
    };
    for (const auto& c : bad) {
        const StopNamesRead r = readStopNames(QByteArray(c.bytes));
        EXPECT_TRUE(r.rows.empty()) << c.bytes;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
    }
}

TEST(Names, TheOldFormIsKeyedByTheJapaneseTextAndTheTapeOfTheJapaneseStaysAsItWas) {
    const Imported i = importNames(kOldForm);
    ASSERT_TRUE(i.r.error.isEmpty()) << i.r.error.toStdString();
    ASSERT_EQ(i.rows.size(), 3u);
    const int n = i.r.routes.front().number;
    EXPECT_EQ(i.rows[0].nameEn, QStringLiteral("Kashiwamachi 1-chome"));
    EXPECT_EQ(i.rows[0].nameEnSource, stops::NameSource::Feed);
    EXPECT_EQ(i.rows[2].nameEn, QStringLiteral("Obihiro Sta."));  // made: the feed has no English for it
    EXPECT_EQ(i.rows[2].nameEnSource, stops::NameSource::Made);
    EXPECT_EQ(i.rows[2].nameZhHant, QStringLiteral("帶廣站"));
    EXPECT_EQ(indexField(i, "route_name_en"), QStringLiteral("Kashiwa Line"));
    EXPECT_EQ(indexField(i, "headsign_en"), QString());
    // No English headsign: the greeting names the last stop.
    EXPECT_EQ(tapeText(i.r, n, "en"), csvFile("line,text\r\n"
                                              "1,This bus is bound for Obihiro Sta.\r\n"
                                              "2,The next stop is Ichiritsu Hospital.\r\n"
                                              "3,\"The next stop is Obihiro Sta., the last stop.\"\r\n"));
    // Both forms give the same readings, so the same Japanese tape, and it knows nothing of the rest.
    const Imported other = importNames(kNewForm);
    EXPECT_EQ(fileBytes(i.r, QStringLiteral("%1tp.csv").arg(n)), fileBytes(other.r, QStringLiteral("%1tp.csv").arg(n)));
    EXPECT_FALSE(fileBytes(i.r, QStringLiteral("%1tp.csv").arg(n)).contains("Obihiro"));
}

TEST(Names, AFeedWithOnlyKanaReadingsGreetsInEnglishByTheLastStopsMadeName) {
    const Imported i =
        importNames(QStringLiteral("table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
                                   "stops,stop_name,ja-Hrkt,かしわまちいっちょうめ,ST,,\n"
                                   "stops,stop_name,ja-Hrkt,いちりつびょういんまえ,H,,\n"
                                   "stops,stop_name,ja-Hrkt,おびひろえき,E,,\n"));
    ASSERT_TRUE(i.r.error.isEmpty()) << i.r.error.toStdString();
    const int n = i.r.routes.front().number;
    // No English route name or headsign: the list shows the made names of the ends, the greeting
    // is bound for the last stop's.
    EXPECT_EQ(indexField(i, "route_name_en"), QString());
    EXPECT_EQ(indexField(i, "headsign_en"), QString());
    EXPECT_EQ(indexField(i, "first_stop_en"), QStringLiteral("Kashiwa-machi 1-chome"));
    EXPECT_EQ(indexField(i, "last_stop_en"), QStringLiteral("Obihiro Sta."));
    EXPECT_EQ(tapeText(i.r, n, "en"), csvFile("line,text\r\n"
                                              "1,This bus is bound for Obihiro Sta.\r\n"
                                              "2,The next stop is Ichiritsu Hospital.\r\n"
                                              "3,\"The next stop is Obihiro Sta., the last stop.\"\r\n"));
}

TEST(Names, AFeedWithoutTranslationsHasNoNamesButThoseItsKanaSpell) {
    MiniFeed f = namesFeed({});
    f.files[QStringLiteral("stops.txt")].replace(QStringLiteral("H,市立病院前"), QStringLiteral("H,イオン前"));
    const ImportResult r = importFeed(gtfstest::feedOf(f));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const int n = r.routes.front().number;
    const std::vector<stops::StopRow> rows = stops::readStops(fileBytes(r, stops::stopsFileName(n))).rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].nameEn, QString());  // kanji without a reading: nothing to make it from
    EXPECT_EQ(rows[0].nameEnSource, stops::NameSource::None);
    EXPECT_EQ(rows[1].nameEn, QStringLiteral("Ion-mae"));
    EXPECT_EQ(tapeText(r, n, "en"), csvFile("line,text\r\n2,The next stop is Ion-mae.\r\n"));
    EXPECT_TRUE(tapeText(r, n, "ko").isEmpty());
}

TEST(Names, AHeaderOfNeitherFormEndsTheImportNamingTheFile) {
    const ImportResult r = importFeed(gtfstest::feedOf(namesFeed(QStringLiteral("id,language,text\nx,en,y\n"))));
    EXPECT_TRUE(r.error.contains(QStringLiteral("translations.txt"))) << r.error.toStdString();
}

TEST(Names, LanguageTagsAreFoldedAndTheirVariantsKnown) {
    const struct {
        const char* tag;
        std::optional<Language> lang;
    } cases[] = {
        {"en", Language::En},          {"EN-US", Language::En},     {"en_GB", Language::En},
        {"ko", Language::Ko},          {"ko-KR", Language::Ko},     {"zh-Hans", Language::ZhHans},
        {"zh-CN", Language::ZhHans},   {"zh", Language::ZhHans},    {"zh-hans-cn", Language::ZhHans},
        {"zh-Hant", Language::ZhHant}, {"zh-TW", Language::ZhHant}, {"ZH-hk", Language::ZhHant},
        {"ja-Hrkt", Language::Kana},   {"JA-HRKT", Language::Kana}, {"ja", std::nullopt},
        {"fr", std::nullopt},          {"english", std::nullopt},   {"", std::nullopt},
        {"kor", std::nullopt},         {"zh-Latn", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(languageOfTag(c.tag), c.lang) << c.tag;
}

TEST(Names, AVeryLongTranslationIsCutToTheLimit) {
    const QString longName(5000, QChar(0x3042));
    const Imported i = importNames(QStringLiteral("trans_id,lang,translation\n帯広駅,en,%1\n").arg(longName));
    ASSERT_EQ(i.rows.size(), 3u);
    EXPECT_EQ(i.rows[2].nameEn.size(), kMaxTranslationChars);
}

TEST(Hepburn, KanaAsSignsWriteThem) {
    const struct {
        const char* kana;
        const char* romaji;
    } cases[] = {
        {"かしわまち", "kashiwamachi"},
        {"いっちょうめ", "itchome"},     // っ before ch is t; ょう is one o
        {"さっぽろ", "sapporo"},         // っ doubles the consonant
        {"おおどおり", "odori"},         // おお as one o
        {"とうきょう", "tokyo"},         // おう as one o
        {"ゆうばり", "yubari"},          // うう as one u
        {"しんばし", "shimbashi"},       // ん before b is m
        {"なんぽろ", "namporo"},         // and before p
        {"ほんまち", "hommachi"},        // and before m
        {"しんおおさか", "shin'osaka"},  // before a vowel n'
        {"きんようび", "kin'yobi"},      // and before y
        {"じゃ ぢゃ ちゃ しゃ きゃ", "ja ja cha sha kya"},
        {"ふぁ てぃ でぃ うぃ しぇ ちぇ", "fa ti di wi she che"},
        {"ターミナル", "taminaru"},  // ー dropped
        {"ヴィ", "vi"},
        {"づ ぢ を", "zu ji o"},
        {"ｶﾞｲﾄﾞ", "gaido"},        // half width
        {"けいさつ", "keisatsu"},  // えい stays
        {"3ばん", "3ban"},         // digits kept
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(hepburn(QString::fromUtf8(c.kana), &ok), QString::fromUtf8(c.romaji)) << c.kana;
        EXPECT_TRUE(ok) << c.kana;
    }
    bool ok = true;
    hepburn(QStringLiteral("駅まえ"), &ok);
    EXPECT_FALSE(ok);  // kanji cannot be spelt
}

TEST(Hepburn, SearchFoldsCaseMacronsLongVowelsAndSeparators) {
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"Ōdōri", "odori"},
        {"Oodoori", "odori"},
        {"OUDOURI", "odori"},
        {"Kashiwa-machi", "kashiwamachi"},
        {"Obihiro Sta.", "obihirosta"},
        {"Shinbashi", "shimbashi"},
        {"Shinmachi", "shimmachi"},
        {"Shin'osaka", "shinosaka"},
        {"Yūbari", "yubari"},
        {"Itchome", "icchome"},
    };
    for (const auto& c : same)
        EXPECT_EQ(foldRomaji(QString::fromUtf8(c.a)), foldRomaji(QString::fromUtf8(c.b))) << c.a << " " << c.b;
    EXPECT_NE(foldRomaji(QStringLiteral("obihiro")), foldRomaji(QStringLiteral("obiro")));
    EXPECT_EQ(foldRomaji(QStringLiteral("柏町")), QStringLiteral("柏町"));  // not Latin: as it is
}

TEST(EnglishNames, ReadingsCutIntoWordsWithTheSignWords) {
    const struct {
        const char* name;
        const char* reading;
        const char* english;
    } cases[] = {
        {"柏町1丁目", "かしわまちいっちょうめ", "Kashiwa-machi 1-chome"},
        {"柏町１丁目", "カシワマチイッチョウメ", "Kashiwa-machi 1-chome"},  // full width, katakana
        {"柏町一丁目", "かしわまちいっちょうめ", "Kashiwa-machi 1-chome"},  // kanji numerals
        {"高砂10丁目", "たかさごじゅっちょうめ", "Takasago 10-chome"},
        {"北24条", "きたにじゅうよじょう", "Kita 24-jo"},
        {"帯広駅", "おびひろえき", "Obihiro Sta."},
        {"帯広駅前", "おびひろえきまえ", "Obihiro Sta."},
        {"東室蘭駅東口", "ひがしむろらんえきひがしぐち", "Higashimuroran Sta. East Exit"},
        {"市役所前", "しやくしょまえ", "City Hall"},
        {"日鋼記念病院前", "にっこうきねんびょういんまえ", "Nikkokinen Hospital"},
        {"東翔高校前", "とうしょうこうこうまえ", "Tosho High School"},
        {"本町小学校", "ほんちょうしょうがっこう", "Hon-cho Elementary School"},
        {"大学病院", "だいがくびょういん", "University Hospital"},
        {"東町ターミナル", "ひがしまちたーみなる", "Higashi-machi Terminal"},
        {"登別温泉", "のぼりべつおんせん", "Noboribetsu Onsen"},
        {"中島公園入口", "なかじまこうえんいりぐち", "Nakajima Park Entrance"},
        {"駅前通", "えきまえどおり", "Ekimae-dori"},  // a sign word not at the end stays romaji
        {"公園通り", "こうえんどおり", "Koen-dori"},
        {"橋本", "はしもと", "Hashimoto"},  // a kept word never starts a name
        {"豊平橋", "とよひらばし", "Toyohira-bashi"},
        {"常盤橋", "ときわはし", "Tokiwa-hashi"},
        {"トヨタ前", "とよたまえ", "Toyota-mae"},
        {"御崎アパート前", "みさきあぱーとまえ", "Misaki Apato-mae"},  // katakana is a word of its own
        {"日の出町", "ひのでちょう", "Hinode-cho"},                    // hiragana joins the kanji around it
        {"輪西町役場", "わにしちょうやくば", "Wanishi Town Office"},
        {"成田山寺", "なりたさんじ", "Naritasan-ji Temple"},
        {"大通", "おおどおり", "O-dori"},
        {"小橋内", "おはしない", "Ohashinai"},  // a kept word inside a run of kanji is the name's
        {"北町中央", "きたまちちゅうおう", "Kitamachichuo"},
        {"中島町1丁目", "なかじまちょういっちょうめ", "Nakajima-cho 1-chome"},
        {"NHK前", "えぬえいちけいまえ", "NHK-mae"},
        {"JR帯広駅", "じぇいあーるおびひろえき", "JR Obihiro Sta."},
        {"駅前(3番のりば)", "えきまえさんばんのりば", "Ekimae (3 Bannoriba)"},
        {"柏町", "べつのよみ", "Betsunoyomi"},  // a reading that does not fit is one word
        {"ひまわり", "", "Himawari"},           // kana spell themselves
        {"柏町", "", ""},                       // kanji without a reading
        {"柏町", "柏まち", ""},                 // a reading with kanji is no reading
    };
    for (const auto& c : cases)
        EXPECT_EQ(englishFromReading(QString::fromUtf8(c.name), QString::fromUtf8(c.reading)),
                  QString::fromUtf8(c.english))
            << c.name << " " << c.reading;
}

TEST(EnglishNames, TheTableHoldsTheLongerWordFirstAndReadingsInPlainForm) {
    const std::vector<SignWord>& t = signWords();
    for (size_t i = 0; i < t.size(); ++i) {
        for (const QString& r : t[i].readings) EXPECT_EQ(plainReading(r), r) << t[i].japanese.toStdString();
        EXPECT_EQ(t[i].english.isEmpty(), t[i].style == SignStyle::Suffix) << t[i].japanese.toStdString();
    }
}

TEST(LanguageTapes, LinesFollowTheJapaneseTapesNumberingAndNamesStayOnOneLine) {
    const std::vector<QString> names{QStringLiteral("A"), QString(), QStringLiteral("C\r\nD"), QStringLiteral("E")};
    // The second part of a cut pattern: rows 2..3, the last the pattern's real end.
    EXPECT_EQ(languageTexts(Language::En, names, {}, PatternPart{2, 3}),
              (QStringList{QStringLiteral("This bus is bound for E."),
                           QStringLiteral("The next stop is E, the last stop.")}));
    EXPECT_EQ(
        languageTexts(Language::En, names, {}, PatternPart{0, 2}),
        (QStringList{QStringLiteral("This bus is bound for E."), QString(), QStringLiteral("The next stop is C D.")}));
    EXPECT_EQ(QString::fromUtf8(languageTapeFile({QString(), QStringLiteral("x, \"y\"")})),
              csvFile("line,text\r\n2,\"x, \"\"y\"\"\"\r\n"));
    EXPECT_TRUE(languageTapeFile({QString(), QString()}).isEmpty());
    EXPECT_EQ(languageTapeFileName(12, Language::ZhHans), QStringLiteral("12tp.zh-Hans.csv"));
}

}  // namespace

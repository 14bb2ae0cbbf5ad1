// The one rule for a stop name longer than a fare data record holds, used by the importer and by
// hy3 build alike: cut before the first character that does not fit, never through one.

#include "route/Hy3Format.h"

#include <gtest/gtest.h>

using namespace fb;

namespace {

TEST(Hy3Name, ANameTooLongIsCutBeforeTheFirstCharacterThatDoesNotFit) {
    const QByteArray kana = "\x82\xA0";  // あ
    struct Case {
        const char* what;
        QByteArray name;
        qsizetype kept;
        bool cut;
    };
    const Case cases[] = {
        {"single bytes that fit", QByteArray(65535, 'a'), 65535, false},
        {"a double-byte name that fits", "a" + kana.repeated(32767), 65535, false},
        {"a double-byte name one byte over", kana.repeated(32768), 65534, true},
        {"a last character across the limit", QByteArray(65534, 'a') + kana, 65534, true},
        {"single bytes one over", QByteArray(65536, 'b'), 65535, true},
    };
    for (const Case& c : cases) {
        const route::hy3::FittedName f = route::hy3::fitName(c.name);
        EXPECT_EQ(f.bytes.size(), c.kept) << c.what;
        EXPECT_EQ(f.cut, c.cut) << c.what;
        EXPECT_TRUE(c.name.startsWith(f.bytes)) << c.what;
        // What a record stores is that name, whole characters only.
        route::hy3::Record r;
        r.nameBytes = c.name;
        const route::hy3::Parsed p = route::hy3::parse(route::hy3::serialize({r}));
        ASSERT_EQ(p.records.size(), 1u);
        EXPECT_EQ(p.records[0].nameBytes, f.bytes) << c.what;
        EXPECT_FALSE(p.records[0].name().contains(QChar(QChar::ReplacementCharacter))) << c.what;
    }
}

}  // namespace

// Text made ready for a CP932 file of the board: look-alikes silently, compatibility forms with a
// note, the rest as "?" with a note; half-width forms widened so no board cell is split.

#include "base/Cp932.h"
#include "base/Cp932Text.h"

#include <gtest/gtest.h>

namespace {

using namespace fb::base::cp932;

TEST(Cp932Text, WritesWhatCp932LacksAsALookAlikeACompatibilityFormOrAQuestionMark) {
    struct Case {
        QString text, written;
        QStringList replaced, lost;
    };
    const Case cases[] = {
        {QStringLiteral("市役所前"), QStringLiteral("市役所前"), {}, {}},
        {QStringLiteral("青葉台〜中央−1"), QStringLiteral("青葉台～中央－1"), {}, {}},
        {QStringLiteral("Ⅻ番地"), QStringLiteral("XII番地"), {QStringLiteral("「Ⅻ」を「XII」")}, {}},
        {QStringLiteral("𠮷野家"), QStringLiteral("?野家"), {}, {QStringLiteral("𠮷")}},
        {QStringLiteral("森鷗外"), QStringLiteral("森?外"), {}, {QStringLiteral("鷗")}},
    };
    for (const Case& c : cases) {
        const Substituted s = encodeSubstituting(c.text);
        EXPECT_EQ(decode(s.bytes), c.written) << c.text.toStdString();
        EXPECT_EQ(s.replaced, c.replaced) << c.text.toStdString();
        EXPECT_EQ(s.lost, c.lost) << c.text.toStdString();
    }
}

TEST(Cp932Text, HalfWidthFormsBecomeFullWidthWhereCp932HasThem) {
    struct Case {
        QString text, wide;
    };
    const Case cases[] = {
        {QStringLiteral("大沢1丁目"), QStringLiteral("大沢１丁目")},
        {QStringLiteral("NHK前 (A-1)"), QStringLiteral("ＮＨＫ前　（Ａ－１）")},
        {QStringLiteral("ｼﾞｬｽｺ前"), QStringLiteral("ジャスコ前")},
        {QStringLiteral("ﾊﾟｰｸ~ﾀｳﾝ"), QStringLiteral("パーク～タウン")},
        {QStringLiteral("全角のまま"), QStringLiteral("全角のまま")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toFullWidth(c.text), c.wide) << c.text.toStdString();
        EXPECT_EQ(encode(toFullWidth(c.text)).bytes.size() % 2, 0) << c.text.toStdString();
    }
}

TEST(Cp932Encode, ConvertsWholeTextsAsCharacterByCharacter) {
    // The one-call path for a whole text gives the bytes of the careful path.
    const QString ok = QStringLiteral("東町ターミナル～ＮＨＫ前ｱ1");
    const Encoded e = encode(ok);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(decode(e.bytes), ok);
    const Encoded bad = encode(QStringLiteral("駅") + QChar(0xD800) + QStringLiteral("前"));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.badIndex, 1);
    EXPECT_EQ(decode(bad.bytes), QStringLiteral("駅?前"));
    QString s;
    EXPECT_FALSE(decodeStrict("\x82\xA0\x81", 3, &s));
    EXPECT_TRUE(decodeStrict("\x82\xA0", 2, &s));
    EXPECT_EQ(s, QStringLiteral("あ"));
}

}  // namespace

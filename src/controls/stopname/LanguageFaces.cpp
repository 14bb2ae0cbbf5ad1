#include "controls/stopname/LanguageFaces.h"

#include "ui/Fonts.h"

#include <QFontDatabase>

#include <array>

namespace fb::controls::chimei {
namespace {

// Sizes and rows chosen so that each script fills the 18 rows as the Japanese does (16 or 17 rows
// of dots from the second row down, descenders inside the grid), in clean one-dot strokes without
// smoothing: WenQuanYi's Sharp face has a drawn bitmap at 16 pixels, which stands on the same rows
// as the Japanese.
const std::array<LanguageFace, 4>& faces() {
    static const std::array<LanguageFace, 4> table{{
        {QStringLiteral("en"), QStringLiteral("Next"), QStringLiteral("IPAGothic"), 19, -1, QStringLiteral("英語"),
         QStringLiteral("fonts-ipafont-gothic")},
        {QStringLiteral("ko"), QString::fromUtf8("다음"), QStringLiteral("NanumGothic"), 18, -2,
         QStringLiteral("韓国語"), QStringLiteral("fonts-nanum")},
        {QStringLiteral("zh-Hans"), QString::fromUtf8("下一站"), QStringLiteral("WenQuanYi Zen Hei Sharp"), 16, 4,
         QStringLiteral("中国語(簡体字)"), QStringLiteral("fonts-wqy-zenhei"), true},
        {QStringLiteral("zh-Hant"), QString::fromUtf8("下一站"), QStringLiteral("WenQuanYi Zen Hei Sharp"), 16, 4,
         QStringLiteral("中国語(繁体字)"), QStringLiteral("fonts-wqy-zenhei"), true},
    }};
    return table;
}

}  // namespace

const LanguageFace* languageFace(const QString& language) {
    for (const LanguageFace& f : faces())
        if (f.language == language) return &f;
    return nullptr;
}

bool familyInstalled(const QString& family) { return QFontDatabase::hasFamily(family); }

QStringList missingFaceMessages(const QStringList& languages, bool (*installed)(const QString&)) {
    QStringList out;
    for (const QString& code : languages) {
        const LanguageFace* f = languageFace(code);
        if (!f || installed(f->family)) continue;
        out << QStringLiteral(
                   "%1の書体 %2 が見つかりません(パッケージ %3)。%1の停留所名はほかの書体で"
                   "表示するため、形がくずれたり欠けたりすることがあります。")
                   .arg(f->languageName, f->family, f->package);
    }
    return out;
}

}  // namespace fb::controls::chimei

/*
 * Runs a name through the code page 932 encoder and words a refusal around the character that
 * fails.
 */
#include "options/CodePageCheck.h"

#include "base/Cp932.h"

namespace fb::options {

QString codePageRefusal(const QString& name) {
    const base::cp932::Encoded e = base::cp932::encode(name);
    if (e.badIndex < 0) return QString();
    return QStringLiteral("「%1」の文字を含む名前は設定ファイルに保存できません。別の場所を選んでください。")
        .arg(e.badChar);
}

}  // namespace fb::options

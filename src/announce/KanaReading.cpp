/*
 * Turns Japanese text into its pronunciation in kana by letting a MeCab tagger split it into words
 * and joining the pronunciation field of each. open() settles on a dictionary folder and makes the
 * tagger, which the object then owns and deletes. A mutex lets several threads share one object,
 * one text at a time.
 */
#include "announce/KanaReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <mecab.h>

#include <string>

namespace fb::announce {
namespace {

// The pronunciation is the ninth feature of the IPA dictionary ("は" as "ワ").
constexpr int kPronunciationField = 8;

// Gives the field at index, counted from 0, of a comma-separated list, or an empty string if there
// are fewer. For "a,b,c" and index 1, start becomes 2 and the next comma is at 3, which gives "b";
// index 3 gives an empty string.
std::string featureField(const char* feature, int index) {
    std::string f(feature ? feature : "");
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t comma = f.find(',', start);
        if (comma == std::string::npos) return {};
        start = comma + 1;
    }
    const size_t end = f.find(',', start);
    return f.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// The first folder that holds a sys.dic wins, so the order of the list is the order of preference.
QString KanaReading::findDictionary() {
    static const char* const places[] = {
        "/var/lib/mecab/dic/ipadic-utf8",
        "/usr/lib/x86_64-linux-gnu/mecab/dic/ipadic-utf8",
        "/usr/lib/aarch64-linux-gnu/mecab/dic/ipadic-utf8",
        "/usr/lib/mecab/dic/ipadic-utf8",
        "/usr/local/lib/mecab/dic/ipadic-utf8",
        "/usr/share/mecab/dic/ipadic-utf8",
    };
    for (const char* p : places) {
        const QString dir = QString::fromLatin1(p);
        if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("sys.dic")))) return dir;
    }
    return {};
}

std::unique_ptr<KanaReading> KanaReading::open(const QString& dictionaryDir, QString* error) {
    const QString dir = dictionaryDir.isEmpty() ? findDictionary() : dictionaryDir;
    if (dir.isEmpty() || !QFileInfo::exists(QDir(dir).filePath(QStringLiteral("sys.dic")))) {
        if (error) *error = QStringLiteral("MeCab dictionary not found");
        return nullptr;
    }
    // No resource file: everything the tagger needs is in the dictionary folder. Arguments go one
    // by one, as MeCab splits a single argument text at blanks, and folders may hold blanks.
    QByteArray nullDevice = QFile::encodeName(QProcess::nullDevice());
    QByteArray dictionary = QFile::encodeName(QDir::toNativeSeparators(dir));
    char program[] = "mecab";
    char resource[] = "-r";
    char dicdir[] = "-d";
    char* argv[] = {program, resource, nullDevice.data(), dicdir, dictionary.data(), nullptr};
    // The count of 5 leaves out the closing null pointer. The arguments are local arrays because
    // argv takes writable text.
    MeCab::Tagger* tagger = MeCab::createTagger(5, argv);
    if (!tagger) {
        if (error) *error = QStringLiteral("MeCab: ") + QString::fromUtf8(MeCab::getTaggerError());
        return nullptr;
    }
    return std::unique_ptr<KanaReading>(new KanaReading(tagger));
}

KanaReading::KanaReading(MeCab::Tagger* tagger) : tagger_(tagger) {}

KanaReading::~KanaReading() { delete tagger_; }

// The nodes belong to the tagger and last until its next parse, so the lock is held until the
// result is built. The words may point into utf8, which must live as long.
QString KanaReading::toKana(const QString& text) {
    const std::lock_guard lock(mutex_);
    const QByteArray utf8 = text.toUtf8();
    const MeCab::Node* node = tagger_->parseToNode(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!node) return text;
    std::string out;
    for (; node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
        const std::string reading = featureField(node->feature, kPronunciationField);
        // MeCab drops the blanks before a word; keep them as pauses.
        if (node->rlength > node->length)
            out.append(node->surface - (node->rlength - node->length), node->rlength - node->length);
        // An unknown word may have fewer than nine fields, or a star in this one; it is kept as
        // written. surface has no closing zero, hence the length.
        if (reading.empty() || reading == "*")
            out.append(node->surface, node->length);
        else
            out += reading;
    }
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace fb::announce

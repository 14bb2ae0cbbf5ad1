// A small file of outside data is read whole up to its limit and refused, unread, beyond it.

#include "base/SmallFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fb::base {
namespace {

TEST(SmallFile, ReadsUpToItsLimitAndRefusesTheRest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the full path for the table. The QFile closes as the lambda ends, so the bytes are
    // on disk before they are read. EXPECT is used because ASSERT returns void and would not
    // compile in a lambda that returns a value.
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return f.fileName();
    };
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const struct {
        QString path;
        QByteArray bytes;  // read
        QString error;
    } cases[] = {
        {put(QStringLiteral("at-limit"), "12345678"), "12345678", {}},
        {put(QStringLiteral("empty"), {}), {}, {}},
        {put(QStringLiteral("over"), "123456789"), {}, QStringLiteral("ファイルが大きすぎます")},
        {dir.filePath(QStringLiteral("missing")), {}, QStringLiteral("開けません")},
        {dir.filePath(QStringLiteral("folder")), {}, QStringLiteral("開けません")},
    };
    for (const auto& c : cases) {
        // The limit is inclusive: eight bytes are read, nine give an error and no bytes. An empty
        // file also gives no bytes, so ok() is what tells it from a failure.
        const SmallFile f = readSmallFile(c.path, 8);
        EXPECT_EQ(f.bytes, c.bytes) << c.path.toStdString();
        EXPECT_EQ(f.error, c.error) << c.path.toStdString();
        EXPECT_EQ(f.ok(), c.error.isEmpty());
    }
}

}  // namespace
}  // namespace fb::base

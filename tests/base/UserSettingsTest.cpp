// The per-user settings beyond the board's settings file: typed keys that read a stored value of
// another type or out of range as their default, a change told once, a write that fails said.

#include "base/IniUserSettings.h"
#include "base/UserSettings.h"

#include "support/FileSizeCap.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fb::base {
namespace {

// Key, default, lowest and highest value. With no policy named, a number outside 1 to 4 reads as
// the default.
const Setting<int> kFactor{"display/factor", 1, 1, 4};
// Same range as kFactor, but a number outside it goes to the nearer end: 7 reads as 4 here and as
// 1 there.
const Setting<int> kNear{"display/near", 1, 1, 4, OutOfRange::Clamp};
// The check applies on top of the range: 3 is in range but odd, 102 is even but too large, and
// both read as 2.
const Setting<int> kEven{"run/even", 2, 0, 100, OutOfRange::Default, [](const int& v) { return v % 2 == 0; }};
const Setting<bool> kFlag{"console/flag", true};
const Setting<QString> kName{"library/name", QStringLiteral("none")};
const Setting<QByteArray> kBytes{"console/bytes", QByteArrayLiteral("def")};

// The file as a user or an older version left it, read through the typed keys.
TEST(UserSettings, StoredValuesOfAnotherTypeOrOutOfRangeReadAsTheDefault) {
    struct Case {
        const char* line;  // under its group in the file
        QVariant expected;
    };
    // The rows follow the INI syntax of QSettings. An unquoted comma makes a list, so name=a, b is
    // no string and gives the default, while the quoted form is one. Byte arrays are marked
    // @ByteArray(...), so plain abc is refused for kBytes, and the marked form is refused for
    // kName. An empty value is a valid text but not a number or a flag. As kFlag defaults to true,
    // its false rows are the ones that prove the text was understood.
    const std::vector<std::pair<QString, std::vector<Case>>> groups = {
        {QStringLiteral("display"),
         {{"factor=3", 3},
          {"factor= 4 ", 4},
          {"factor=0", 1},
          {"factor=5", 1},
          {"factor=-1", 1},
          {"factor=2.5", 1},
          {"factor=abc", 1},
          {"factor=", 1},
          {"factor=99999999999", 1},
          {"factor=true", 1},
          {"factor=1, 2", 1},
          {"near=7", 4},
          {"near=0", 1},
          {"near=-40", 1},
          {"near=x", 1},
          {"near=3", 3}}},
        {QStringLiteral("run"), {{"even=4", 4}, {"even=3", 2}, {"even=102", 2}, {"even=0", 0}}},
        {QStringLiteral("console"),
         {{"flag=false", false},
          {"flag=0", false},
          {"flag=TRUE", true},
          {"flag=1", true},
          {"flag=maybe", true},
          {"flag=2", true},
          {"flag=", true},
          {"bytes=@ByteArray(abc)", QByteArrayLiteral("abc")},
          {"bytes=abc", QByteArrayLiteral("def")}}},
        {QStringLiteral("library"),
         {{"name=x", QStringLiteral("x")},
          {"name=\"a, b\"", QStringLiteral("a, b")},
          {"name=a, b", QStringLiteral("none")},
          {"name=@ByteArray(x)", QStringLiteral("none")},
          {"name=", QString()}}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& [group, cases] : groups)
        for (const Case& c : cases) {
            // One file for each row, so that no row sees a value left by another.
            const QString path = dir.filePath(QStringLiteral("case%1.conf").arg(++n));
            {
                // The inner block closes the file, so that its line is on disk before the settings
                // open it.
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("[" + group.toLatin1() + "]\n" + c.line + "\n");
            }
            const IniUserSettings s(path);
            const QString line = QString::fromLatin1(c.line);
            // The group and the start of the line choose the key. The last branch takes whatever
            // is left, so rows for a new key need a branch of their own or they are compared with
            // kName.
            if (group == QLatin1StringView("display"))
                EXPECT_EQ(s.get(line.startsWith(QLatin1StringView("near")) ? kNear : kFactor), c.expected.toInt())
                    << c.line;
            else if (group == QLatin1StringView("run"))
                EXPECT_EQ(s.get(kEven), c.expected.toInt()) << c.line;
            else if (line.startsWith(QLatin1StringView("flag")))
                EXPECT_EQ(s.get(kFlag), c.expected.toBool()) << c.line;
            else if (line.startsWith(QLatin1StringView("bytes")))
                EXPECT_EQ(s.get(kBytes), c.expected.toByteArray()) << c.line;
            else
                EXPECT_EQ(s.get(kName), c.expected.toString()) << c.line;
        }
    // Nothing stored: the defaults.
    const IniUserSettings empty(dir.filePath(QStringLiteral("empty.conf")));
    // This file was not created, and a missing file must read like one without entries.
    EXPECT_EQ(empty.get(kFactor), 1);
    EXPECT_TRUE(empty.get(kFlag));
    EXPECT_EQ(empty.get(kName), QStringLiteral("none"));
    EXPECT_EQ(empty.get(kBytes), QByteArrayLiteral("def"));
}

// The same rules in memory, where a value keeps its type.
TEST(UserSettings, TheStoreInMemoryReadsAsTheFileDoes) {
    struct Case {
        QVariant stored;
        int factor;
        bool flag;
    };
    // Each value is stored under both keys, so one row tests it as a number and as a flag. Text
    // "2" is accepted as the number 2, but the double 2.0 and the bool true are not. 0 is below
    // the range of kFactor, giving 1, yet is a proper false for kFlag.
    for (const Case& c : {Case{3, 3, true}, Case{QStringLiteral("2"), 2, true}, Case{9, 1, true}, Case{true, 1, true},
                          Case{2.0, 1, true}, Case{QVariant(), 1, true},
                          Case{QStringList{QStringLiteral("1")}, 1, true}, Case{0, 1, false}, Case{1, 1, true}}) {
        MemoryUserSettings s;
        // setValue() takes the raw value without the key's check, which set() would apply, so bad
        // values can be planted here.
        s.setValue(kFactor.key(), c.stored);
        s.setValue(kFlag.key(), c.stored);
        EXPECT_EQ(s.get(kFactor), c.factor) << c.stored.toString().toStdString();
        EXPECT_EQ(s.get(kFlag), c.flag) << c.stored.toString().toStdString();
    }
}

TEST(UserSettings, AChangeIsToldOnceAndAValueTheKeyRefusesIsNotStored) {
    MemoryUserSettings s;
    QSignalSpy changed(&s, &UserSettings::changed);
    std::vector<int> seen;
    QObject context;
    // The callback hears its own key alone: the later change of kName reaches the changed signal
    // but adds nothing to seen.
    onChange(s, kFactor, &context, [&](int v) { seen.push_back(v); });

    EXPECT_TRUE(s.set(kFactor, 3));
    // True means the value is in force, not that something changed.
    EXPECT_TRUE(s.set(kFactor, 3));  // the same again: no change
    EXPECT_FALSE(s.set(kFactor, 5));
    EXPECT_FALSE(s.set(kEven, 3));
    EXPECT_TRUE(s.set(kName, QStringLiteral("x")));
    // A refused set() leaves what was there: the stored 3 for kFactor, and the default for kEven,
    // which has nothing stored.
    EXPECT_EQ(s.get(kFactor), 3);
    EXPECT_EQ(s.get(kEven), 2);
    EXPECT_EQ(seen, std::vector<int>{3});
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toString(), kFactor.key());
    EXPECT_EQ(changed[1][0].toString(), kName.key());

    // A value read back from a file as text is the same value.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.conf"));
    {
        IniUserSettings w(path);
        w.set(kFactor, 2);
        // Written out before the block ends, so that the second object below reads the 2 from
        // disk.
        ASSERT_TRUE(w.sync());
    }
    IniUserSettings r(path);
    QSignalSpy fromFile(&r, &UserSettings::changed);
    r.set(kFactor, 2);
    EXPECT_EQ(fromFile.count(), 0);
    // A value that does differ is told, which also shows that the spy is listening to this store.
    r.set(kFactor, 4);
    EXPECT_EQ(fromFile.count(), 1);

    // The store in memory has no disk that could fail, so this switch lets sync() report a
    // failure.
    s.failSync = true;
    EXPECT_FALSE(s.sync());
}

// Users' files keep working: what a key writes is what the file held before there were typed keys.
TEST(UserSettings, TheFileHoldsThePlainValuesItAlwaysHeld) {
    QTemporaryDir dir;
    // The folder fareboard does not exist yet, so sync() has to create it as well as the file.
    const QString path = dir.filePath(QStringLiteral("fareboard/fareboard.conf"));
    {
        IniUserSettings s(path);
        s.set(kFactor, 3);
        s.set(kFlag, false);
        s.set(kName, QStringLiteral("/home/me/フィード"));
        s.set(kBytes, QByteArrayLiteral("\x01\x02"));
        ASSERT_TRUE(s.sync());
        EXPECT_EQ(s.filePath(), path);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[display]\nfactor=3\n")) << text.constData();
    // Here bytes stands before flag although it was set later; the search covers both lines at
    // once, so their order counts.
    EXPECT_TRUE(text.contains("[console]\nbytes=@ByteArray(\\x1\\x2)\nflag=false\n")) << text.constData();
    // The escaped bytes are the UTF-8 form of フィード: names outside ASCII are written as they are,
    // not as escapes.
    EXPECT_TRUE(text.contains("[library]\nname=/home/me/\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xbc\xe3\x83\x89\n"))
        << text.constData();
}

TEST(UserSettings, AWriteThatDoesNotReachTheDiskWholeFails) {
    // Nobody can create folders under /proc, not even root, so this write fails whoever runs the
    // test.
    IniUserSettings nowhere(QStringLiteral("/proc/fareboard-settings-test/fareboard.conf"));
    nowhere.set(kFactor, 2);
    EXPECT_FALSE(nowhere.sync());
#ifdef FB_HAVE_FILE_SIZE_CAP
    QTemporaryDir dir;
    IniUserSettings s(dir.filePath(QStringLiteral("fareboard.conf")));
    // The name alone takes 2000 bytes, more than the cap of 1024 used below, so the next write
    // cannot fit whole.
    s.set(kName, QString(2000, u'x'));
    ASSERT_TRUE(s.sync());
    s.set(kBytes, QByteArray(2000, 'y'));
    // The new value gives sync() something to write, and a write cut short by the cap must be
    // reported as a failure.
    EXPECT_FALSE(fbtest::underFileSizeCap(1024, [&] { return s.sync(); }));
    // One failed write must not make later ones fail.
    EXPECT_TRUE(s.sync());  // with room again
#endif
}

}  // namespace
}  // namespace fb::base

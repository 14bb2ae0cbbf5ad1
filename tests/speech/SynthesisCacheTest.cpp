// The synthesis cache on disk: what is stored is found again (also by a new cache on the folder, as
// after a restart), a key finds only its own entry, an entry that cannot be trusted is removed and
// reads as missing, the folder stays within its bound by dropping what was used longest ago, and a
// write that cannot be made is no entry at all.

#include "speech/SynthesisCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

namespace fb::speech {
namespace {

Pcm tone(int frames, float level = 0.25f, int rate = 22050) {
    Pcm p;
    p.rate = rate;
    p.channels = 1;
    for (int i = 0; i < frames; ++i) p.samples.push_back((i % 40 < 20 ? level : -level) * (1.0f + float(i % 7) / 100));
    return p;
}

QByteArray key(const QString& text) { return SynthesisCache::keyOf(QStringLiteral("fake:voice"), VoiceTuning{}, text); }

// An entry's time of last use, set by hand: seconds before now.
void usedAgo(const QString& path, int seconds) {
    struct timeval tv[2];
    gettimeofday(&tv[0], nullptr);
    tv[0].tv_sec -= seconds;
    tv[1] = tv[0];
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), tv), 0);
}

class Cache : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString folder() const { return dir.filePath(QStringLiteral("fareboard/speech")); }
    QTemporaryDir dir;
};

TEST_F(Cache, WhatIsStoredIsFoundAgainAlsoAfterARestart) {
    const Pcm made = tone(5000);
    {
        SynthesisCache cache(folder());
        EXPECT_FALSE(cache.find(key(QStringLiteral("次は、駅前です。"))));
        ASSERT_TRUE(cache.store(key(QStringLiteral("次は、駅前です。")), made));
        EXPECT_TRUE(cache.contains(key(QStringLiteral("次は、駅前です。"))));
    }
    SynthesisCache again(folder());
    const std::optional<Pcm> found = again.find(key(QStringLiteral("次は、駅前です。")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->rate, made.rate);
    EXPECT_EQ(found->channels, 1);
    ASSERT_EQ(found->samples.size(), made.samples.size());
    for (size_t i = 0; i < made.samples.size(); ++i) ASSERT_NEAR(found->samples[i], made.samples[i], 1.0 / 32768);
    // The folder is the user's own.
    EXPECT_EQ(QFileInfo(folder()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
              QFile::Permissions());
}

// Each part of the key tells entries apart: the voice, each tuning value and the exact text.
TEST_F(Cache, AKeyFindsOnlyItsOwnEntry) {
    SynthesisCache cache(folder());
    const QString text = QStringLiteral("次は、市役所前です。");
    ASSERT_TRUE(cache.store(SynthesisCache::keyOf(QStringLiteral("a"), VoiceTuning{}, text), tone(100)));
    const struct {
        const char* what;
        QByteArray key;
    } others[] = {
        {"voice", SynthesisCache::keyOf(QStringLiteral("b"), VoiceTuning{}, text)},
        {"rate", SynthesisCache::keyOf(QStringLiteral("a"), VoiceTuning{176, 50, 100}, text)},
        {"pitch", SynthesisCache::keyOf(QStringLiteral("a"), VoiceTuning{175, 51, 100}, text)},
        {"volume", SynthesisCache::keyOf(QStringLiteral("a"), VoiceTuning{175, 50, 99}, text)},
        {"text", SynthesisCache::keyOf(QStringLiteral("a"), VoiceTuning{}, text + QStringLiteral(" "))},
        // The identity cannot run into the tuning.
        {"identity with a tuning", SynthesisCache::keyOf(QStringLiteral("a\n175 50 100"), VoiceTuning{}, text)},
    };
    for (const auto& o : others) EXPECT_FALSE(cache.find(o.key)) << o.what;
    EXPECT_TRUE(cache.find(SynthesisCache::keyOf(QStringLiteral("a"), VoiceTuning{}, text)));

    // An entry of another key under this key's name (a collision, or a file moved by hand) is not it.
    const QByteArray mine = key(QStringLiteral("一つ目"));
    const QByteArray theirs = key(QStringLiteral("二つ目"));
    ASSERT_TRUE(cache.store(theirs, tone(100)));
    ASSERT_TRUE(QFile::rename(cache.pathFor(theirs), cache.pathFor(mine)));
    EXPECT_FALSE(cache.find(mine));
}

// Damaged and hostile entries: never trusted, removed, and the next store makes a good one.
TEST_F(Cache, AnEntryThatCannotBeTrustedIsRemovedAndMadeAgain) {
    const QByteArray k = key(QStringLiteral("次は、終点です。"));
    const QByteArray good = SynthesisCache::entryBytes(k, tone(3000));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    const struct {
        const char* what;
        std::function<void(const QString& path)> damage;
    } cases[] = {
        {"truncated",
         [&](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(good.left(good.size() - 7));
         }},
        {"too long",
         [&](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(good + "xx");
         }},
        {"empty",
         [&](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
         }},
        {"bad magic",
         [&](const QString& p) {
             QByteArray b = good;
             b[0] = 'X';
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(b);
         }},
        {"other version",
         [&](const QString& p) {
             QByteArray b = good;
             b[8] = 9;
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(b);
         }},
        {"rate zero",
         [&](const QString& p) {
             QByteArray b = good;
             b[12] = b[13] = b[14] = b[15] = 0;
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(b);
         }},
        {"huge frame count",
         [&](const QString& p) {
             QByteArray b = good;
             b[31] = char(0x7f);
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(b);
         }},
        {"a sample flipped",
         [&](const QString& p) {
             QByteArray b = good;
             b[b.size() - 3] ^= 0x10;
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(b);
         }},
        {"a symlink to a good entry",
         [&](const QString& p) {
             QFile f(target);
             f.open(QIODevice::WriteOnly);
             f.write(good);
             f.close();
             QFile::link(target, p);
         }},
        {"a dangling symlink", [&](const QString& p) { QFile::link(elsewhere.filePath(QStringLiteral("none")), p); }},
        {"a FIFO", [&](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }},
        {"a folder", [&](const QString& p) { QDir().mkpath(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SynthesisCache cache(folder());
        ASSERT_TRUE(QDir().mkpath(folder()));
        const QString path = cache.pathFor(k);
        c.damage(path);
        EXPECT_FALSE(cache.find(k));
        EXPECT_FALSE(cache.contains(k));
        if (QFileInfo(path).isDir()) {
            // Not ours to remove; the entry cannot be kept there.
            EXPECT_FALSE(cache.store(k, tone(3000)));
            QDir(path).removeRecursively();
            continue;
        }
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_TRUE(cache.store(k, tone(3000)));
        EXPECT_TRUE(cache.find(k));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        QFile::remove(path);
    }
    // What a link pointed at is never touched.
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), good);
}

TEST_F(Cache, TheFolderStaysWithinItsBoundDroppingTheLeastUsed) {
    const qint64 entry = SynthesisCache::entryBytes(key(QStringLiteral("0")), tone(10000)).size();
    SynthesisCache cache(folder(), entry * 10 + entry / 2);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(cache.store(key(QString::number(i)), tone(10000)));
        usedAgo(cache.pathFor(key(QString::number(i))), 1000 - i);  // 0 used longest ago
    }
    // Line 0 is said again: it is the last to go now.
    ASSERT_TRUE(cache.find(key(QStringLiteral("0"))));
    for (int i = 10; i < 14; ++i) {
        ASSERT_TRUE(cache.store(key(QString::number(i)), tone(10000)));
        EXPECT_LE(cache.totalBytes(), cache.maxBytes()) << i;
    }
    EXPECT_TRUE(cache.contains(key(QStringLiteral("0"))));
    EXPECT_FALSE(cache.contains(key(QStringLiteral("1"))));
    EXPECT_FALSE(cache.contains(key(QStringLiteral("2"))));
    for (int i = 10; i < 14; ++i) EXPECT_TRUE(cache.contains(key(QString::number(i)))) << i;

    // A new cache on a folder over its bound (a smaller bound, or another program's writes) trims it
    // at its first write; stale temporary files left by a stopped writer go too.
    const QString stale = folder() + QStringLiteral("/0123.pcm.tmp-deadbeef");
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
    }
    usedAgo(stale, 3600);
    SynthesisCache smaller(folder(), entry * 3);
    ASSERT_TRUE(smaller.store(key(QStringLiteral("new")), tone(10000)));
    EXPECT_LE(smaller.totalBytes(), entry * 3);
    EXPECT_TRUE(smaller.contains(key(QStringLiteral("new"))));
    EXPECT_FALSE(QFileInfo::exists(stale));
}

// A folder that takes no file: no entry, no failure beyond the answer.
TEST_F(Cache, AWriteThatCannotBeMadeIsNoEntry) {
    QFile blocker(dir.filePath(QStringLiteral("fareboard")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SynthesisCache cache(folder());
    EXPECT_FALSE(cache.store(key(QStringLiteral("a")), tone(100)));
    EXPECT_FALSE(cache.find(key(QStringLiteral("a"))));

    // Nothing to keep, or more than one entry may hold.
    SynthesisCache ok(dir.filePath(QStringLiteral("other")));
    EXPECT_FALSE(ok.store(key(QStringLiteral("a")), Pcm{}));
    Pcm noRate = tone(100);
    noRate.rate = 0;
    EXPECT_FALSE(ok.store(key(QStringLiteral("a")), noRate));
    SynthesisCache tiny(dir.filePath(QStringLiteral("tiny")), 100);
    EXPECT_FALSE(tiny.store(key(QStringLiteral("a")), tone(1000)));
    EXPECT_EQ(tiny.totalBytes(), 0);
}

TEST(CacheFolder, FollowsXdgCacheHome) {
    const QByteArray before = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/tmp/xdg-cache-of-test");
    EXPECT_EQ(SynthesisCache::defaultFolder(), QStringLiteral("/tmp/xdg-cache-of-test/fareboard/speech"));
    // A relative value is not a place: the home's.
    qputenv("XDG_CACHE_HOME", "relative");
    EXPECT_EQ(SynthesisCache::defaultFolder(), QDir::homePath() + QStringLiteral("/.cache/fareboard/speech"));
    qputenv("XDG_CACHE_HOME", before);
}

}  // namespace
}  // namespace fb::speech

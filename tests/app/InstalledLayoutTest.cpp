// The program installed as a package installs it: cmake --install into a temporary DESTDIR, then
// the installed programs run from there with a fresh home folder.

#include "settings/SettingsFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

#include <map>
#include <memory>

namespace {

using namespace fb;

QStringList filesUnder(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

settings::settingsfile::Contents readSettings(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return settings::settingsfile::decode(f.readAll()).contents;
}

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dest_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dest_->isValid());
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), dest_->path());
        install.setProcessEnvironment(env);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(FB_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(FB_BINARY_DIR),
                                                         QStringLiteral("--prefix"), QStringLiteral("/usr")});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
        installed_ = filesUnder(dest_->path());
    }
    static void TearDownTestSuite() { dest_.reset(); }

    static QString usr(const QString& rel) { return dest_->path() + QStringLiteral("/usr/") + rel; }

    // A run of an installed program with a home folder of its own and nothing else from the
    // environment of the tests but what finds its libraries and its display.
    QProcessEnvironment freshUser() const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        return env;
    }
    QString userFile(const QString& name) const { return home.path() + QStringLiteral("/.config/fareboard/") + name; }

    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    // Nothing a run writes lands in the installed tree, beside bin/ or anywhere else.
    void TearDown() override { EXPECT_EQ(filesUnder(dest_->path()), installed_); }

    QTemporaryDir home;
    static std::unique_ptr<QTemporaryDir> dest_;
    static QStringList installed_;
};

std::unique_ptr<QTemporaryDir> Installed::dest_;
QStringList Installed::installed_;

TEST_F(Installed, LaysOutTheProgramsDataMenuEntryIconsMetadataAndManualPages) {
    const QString id = QStringLiteral(FB_APP_ID);
    for (const QString& f :
         {QStringLiteral("bin/fareboard"), QStringLiteral("bin/hy3"), QStringLiteral("share/fareboard/sample.in4"),
          QStringLiteral("share/fareboard/samples/35.hy3"), QStringLiteral("share/fareboard/samples/35tp.csv"),
          QStringLiteral("share/fareboard/samples/chime.wav"),
          QStringLiteral("share/fareboard/samples/nagisa-barcode.4SP"),
          QStringLiteral("share/applications/") + id + QStringLiteral(".desktop"),
          QStringLiteral("share/metainfo/") + id + QStringLiteral(".metainfo.xml"),
          QStringLiteral("share/icons/hicolor/scalable/apps/fareboard.svg"),
          QStringLiteral("share/icons/hicolor/48x48/apps/fareboard.png"),
          QStringLiteral("share/icons/hicolor/256x256/apps/fareboard.png"),
          QStringLiteral("share/man/man1/fareboard.1.gz"), QStringLiteral("share/man/man1/hy3.1.gz"),
          QStringLiteral("share/man/ja/man1/fareboard.1.gz"), QStringLiteral("share/doc/fareboard/copyright"),
          QStringLiteral("share/doc/fareboard/settings-file.md")})
        EXPECT_TRUE(QFileInfo(usr(f)).isFile()) << f.toStdString();
    EXPECT_TRUE(QFileInfo(usr(QStringLiteral("bin/fareboard"))).isExecutable());
    // The modules in the private library folder, readable and not executable.
    for (const char* name : {"fareboard-midi.so", "fareboard-barcode.so", "fareboard-remote.so"}) {
        const QFileInfo module(usr(QStringLiteral(FB_PRIVATE_LIB_FOLDER "/") + QLatin1String(name)));
        EXPECT_TRUE(module.isFile()) << name;
        EXPECT_FALSE(module.isExecutable()) << name;
    }
    // Only the programs, their modules and the data: no build folder file, no settings file, nothing of the tests.
    for (const QString& f : installed_) {
        EXPECT_TRUE(f.startsWith(QStringLiteral("usr/bin/")) || f.startsWith(QStringLiteral("usr/share/")) ||
                    f.startsWith(QStringLiteral("usr/" FB_PRIVATE_LIB_FOLDER "/")))
            << f.toStdString();
        EXPECT_FALSE(f.startsWith(QStringLiteral("usr/bin/")) && f.endsWith(QStringLiteral(".in4"))) << f.toStdString();
    }

    // The seed names the samples from its own folder, so that it holds under any prefix.
    const settings::SettingsRecord seed = readSettings(usr(QStringLiteral("share/fareboard/sample.in4"))).settings;
    EXPECT_EQ(seed.FareDataDir, QStringLiteral("samples"));
    EXPECT_EQ(seed.PreAnnounceSound, QStringLiteral("samples/chime.wav"));
}

TEST_F(Installed, MenuEntryAndMetadataValidate) {
    const QString id = QStringLiteral(FB_APP_ID);
    const struct {
        const char* tool;
        QStringList args;
    } checks[] = {
        {"desktop-file-validate", {usr(QStringLiteral("share/applications/") + id + QStringLiteral(".desktop"))}},
        {"appstreamcli",
         {QStringLiteral("validate"), QStringLiteral("--no-net"),
          usr(QStringLiteral("share/metainfo/") + id + QStringLiteral(".metainfo.xml"))}},
    };
    for (const auto& c : checks) {
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(c.tool));
        ASSERT_FALSE(tool.isEmpty()) << c.tool << " is missing: bash scripts/setup.sh installs it";
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool, c.args);
        ASSERT_TRUE(p.waitForFinished(60000)) << c.tool;
        EXPECT_EQ(p.exitCode(), 0) << c.tool << ": " << p.readAll().toStdString();
    }
    QFile meta(usr(QStringLiteral("share/metainfo/") + id + QStringLiteral(".metainfo.xml")));
    ASSERT_TRUE(meta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(meta.readAll().contains("<release version=\"" FB_VERSION "\"")) << "the release of the project version";
    QFile entry(usr(QStringLiteral("share/applications/") + id + QStringLiteral(".desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=運賃表示器シミュレーター\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=fareboard\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=fareboard\n"))) << text.toStdString();
}

// The manual pages as man shows them at 80 columns in a UTF-8 locale: no formatter warning, the
// console and what it adds described, and a Japanese line never broken between two kana or kanji
// but after 、 or 。 (Japanese has no spaces, and the Japanese macros would break anywhere).
TEST_F(Installed, ManualPagesDescribeTheConsoleAndJapaneseLinesBreakBetweenWords) {
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    if (man.isEmpty()) GTEST_SKIP() << "no man here";
    const auto cjk = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF);
    };
    const struct {
        const char* page;
        QStringList says;
    } pages[] = {
        {"man/man1/fareboard.1.gz",
         {QStringLiteral("Ctrl+K"), QStringLiteral("route library"), QStringLiteral("F5"), QStringLiteral("pairing"),
          QStringLiteral("Ctrl++"), QStringLiteral("F11"), QStringLiteral("fareboard.conf")}},
        {"man/ja/man1/fareboard.1.gz",
         {QStringLiteral("運行コンソール"), QStringLiteral("路線ライブラリー"), QStringLiteral("F5"),
          QStringLiteral("トークン"), QStringLiteral("Ctrl++"), QStringLiteral("F11"),
          QStringLiteral("fareboard.conf")}},
        {"man/man1/hy3.1.gz", {QStringLiteral("import-gtfs")}},
        {"man/ja/man1/hy3.1.gz", {QStringLiteral("import-gtfs")}},
    };
    for (const auto& pg : pages) {
        QProcess p;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        p.setProcessEnvironment(env);
        p.start(man, {QStringLiteral("--warnings"), QStringLiteral("-l"),
                      usr(QStringLiteral("share/") + QString::fromLatin1(pg.page))});
        ASSERT_TRUE(p.waitForFinished(60000)) << pg.page;
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << pg.page;
        EXPECT_TRUE(err.trimmed().isEmpty()) << pg.page << ": " << err.toStdString();
        for (const QString& word : pg.says) EXPECT_TRUE(out.contains(word)) << pg.page << ": " << word.toStdString();
        const QStringList lines = out.split(QLatin1Char('\n'));
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString line = lines[i].trimmed(), next = lines[i + 1].trimmed();
            if (line.isEmpty() || next.isEmpty()) continue;
            EXPECT_LE(lines[i].size(), 80) << pg.page << ": " << lines[i].toStdString();
            // A heading, or a tag above its text, is not a broken line.
            const auto indent = [](const QString& l) { return l.size() - QStringView(l).trimmed().size(); };
            if (indent(lines[i]) != indent(lines[i + 1])) continue;
            const bool joined = cjk(line.back()) && cjk(next.front());
            EXPECT_FALSE(joined) << pg.page << ": a word broken between\n"
                                 << lines[i].toStdString() << "\n"
                                 << lines[i + 1].toStdString();
        }
    }
}

TEST_F(Installed, Hy3RunsFromThePrefix) {
    QProcess p;
    p.setProcessEnvironment(freshUser());
    p.start(usr(QStringLiteral("bin/hy3")), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("hy3 import-gtfs"));
}

// The installed program itself: its first start writes the user's settings from the seed, with
// the installed samples named absolutely, before the windows are up.
TEST_F(Installed, TheFirstStartWritesTheUsersSettingsFromTheSeed) {
    QProcess p;
    p.setProcessEnvironment(freshUser());
    p.setWorkingDirectory(home.path());
    p.start(usr(QStringLiteral("bin/fareboard")));
    ASSERT_TRUE(p.waitForStarted(30000));
    const QString file = userFile(QStringLiteral("fareboard.in4"));
    for (int i = 0; i < 600 && !QFileInfo::exists(file) && p.state() == QProcess::Running; ++i) QThread::msleep(50);
    EXPECT_EQ(p.state(), QProcess::Running) << p.readAll().toStdString();
    // It ends only through the panel's question: stopped here, it leaves the seeded file.
    p.kill();
    p.waitForFinished(30000);
    ASSERT_TRUE(QFileInfo::exists(file));
    const settings::SettingsRecord s = readSettings(file).settings;
    const QString samples = usr(QStringLiteral("share/fareboard/samples"));
    EXPECT_EQ(s.FareDataDir, samples);
    EXPECT_EQ(s.AnnounceDataDir, samples);
    EXPECT_EQ(s.StepSound2, samples + QStringLiteral("/step2.wav"));
    EXPECT_EQ(s.TicketPluginPath, samples + QStringLiteral("/nagisa-barcode.4SP"));
}

// The program's code as main() starts it, placed beside the installed one and driven through its
// panel: the sample route, steps with sound, the announcement, the close with はい. Its settings
// file is named after it, in the user's folder.
TEST_F(Installed, TheSampleRouteRunsAndTheCloseWritesTheUsersSettings) {
    const QString drive = usr(QStringLiteral("bin/fareboard_drive"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FB_DRIVE), drive));
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeDrive{drive};
    QProcess p;
    p.setProcessEnvironment(freshUser());
    p.setWorkingDirectory(home.path());
    p.start(drive);
    ASSERT_TRUE(p.waitForFinished(90000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::map<QString, QString> seen;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) seen[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
    }
    const QString samples = usr(QStringLiteral("share/fareboard/samples/"));
    const QString file = userFile(QStringLiteral("fareboard_drive.in4"));
    EXPECT_EQ(seen[QStringLiteral("settings")], file);
    EXPECT_EQ(seen[QStringLiteral("key")], samples + QStringLiteral("key.wav"));
    EXPECT_EQ(seen[QStringLiteral("route")], QStringLiteral("35"));
    EXPECT_EQ(seen[QStringLiteral("set")], samples + QStringLiteral("route-set.wav"));
    EXPECT_EQ(seen[QStringLiteral("position")], QStringLiteral("8"));
    EXPECT_EQ(seen[QStringLiteral("step")], samples + QStringLiteral("step2.wav"));
    EXPECT_EQ(seen[QStringLiteral("tape")], samples + QStringLiteral("chime.wav"));
    // A MIDI file plays through the installed module.
    EXPECT_EQ(seen[QStringLiteral("midi")], samples + QStringLiteral("sample.mid"));
    EXPECT_EQ(seen[QStringLiteral("midiProblem")], QString());
    // The remote and the bar codes through theirs.
    EXPECT_EQ(seen[QStringLiteral("remote")], QStringLiteral("loaded"));
    EXPECT_GT(seen[QStringLiteral("barcode")].toInt(), 0) << seen[QStringLiteral("barcode")].toStdString();
    // The board's settings file and the console's own, both per user.
    EXPECT_EQ(filesUnder(home.path() + QStringLiteral("/.config/fareboard")),
              (QStringList{QStringLiteral("fareboard.conf"), QStringLiteral("fareboard_drive.in4")}));
    EXPECT_EQ(readSettings(file).settings.FareDataDir, usr(QStringLiteral("share/fareboard/samples")));
}

}  // namespace

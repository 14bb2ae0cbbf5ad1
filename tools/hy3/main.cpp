// hy3: the fare data file as a spreadsheet, and back.
//   hy3 dump [--partial] FILE
//                          print FILE as UTF-8 CSV
//   hy3 build CSV FILE     write FILE from CSV
//   hy3 import-gtfs FEED OUTDIR
//                          fare data and announcement files of every route of a GTFS-JP feed
//   hy3 check-tape TPCSV [FILE]
//                          what each press of the tape speaks and shows on the route, and its reading
//   hy3 say --reading TEXT... | -f FILE | -o OUT.wav TEXT | --engine
//                          what the Japanese voice reads, says and is

#include "Hy3Csv.h"
#include "Output.h"
#include "Say.h"
#include "TapeCheck.h"
#include "base/IniUserSettings.h"
#include "gtfs/ImportJob.h"
#include "jtalk/VoiceChoice.h"
#include "route/AnnouncementFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <optional>

#ifdef _WIN32
#include <io.h>
// The Windows C runtime spells these two calls with a leading underscore; the macros keep the code
// below free of platform checks.
#define FB_ISATTY _isatty
#define FB_FILENO _fileno
#else
#include <unistd.h>
#define FB_ISATTY isatty
#define FB_FILENO fileno
#endif

namespace {

// Messages and progress go to stderr, which leaves stdout to the data, so a redirected dump holds
// nothing but CSV. The bytes are UTF-8 whatever the locale.
void err(const QString& s) {
    const QByteArray b = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

// Writes the whole of text to standard output; a failed write fails the command, and a regular
// file it went to is cut back to what it held before, so that no cut CSV passes for a whole one.
int out(const QString& text) {
    // Works on the descriptor beneath stdio: text left in the buffer of stdout would come out of
    // order with it, so results belong in out().
    fb::hy3tool::DescriptorOutput o(FB_FILENO(stdout));
    const QString e = o.write(text.toUtf8());
    if (e.isEmpty()) return 0;
    // takeBack() picks the wording: either the partial output was removed, or it stays behind cut
    // short and the user has to know.
    err(o.takeBack() ? QStringLiteral("hy3: 標準出力に書き込めません (%1)。書きかけの出力は消しました").arg(e)
                     : QStringLiteral("hy3: 標準出力に書き込めません (%1)。出力は途中で切れています").arg(e));
    return 1;
}

const char kUsage[] =
    "usage: hy3 dump [--partial] FILE | hy3 build CSV FILE | hy3 import-gtfs FEED OUTDIR | hy3 check-tape TPCSV [FILE] "
    "| "
    "hy3 say --reading TEXT... | -f FILE | -o OUT.wav TEXT | --engine";

const char kHelp[] =
    "使い方:\n"
    "  hy3 dump FILE                運賃データ FILE (.hy3) を UTF-8 の CSV にして標準出力に出します\n"
    "                               (途中で切れたファイルは断ります。--partial でそろった行だけを出します)\n"
    "  hy3 build CSV FILE           UTF-8 の CSV から運賃データ FILE を書きます\n"
    "  hy3 import-gtfs FEED OUTDIR  GTFS-JP のフィード(フォルダーか .zip)から、系統ごとの\n"
    "                               N.hy3、放送用の Ntp.csv、便の時刻の Ntimes.csv と、一覧の\n"
    "                               routes.csv、読みの readings.csv などを OUTDIR に書きます\n"
    "  hy3 check-tape TPCSV [FILE]  放送用データ TPCSV の「送り」ごとに、読む文と盤に出る停留所を並べます\n"
    "                               (FILE を省くと同じフォルダーの N.hy3 と比べます)。Open JTalk が\n"
    "                               あれば、各行の下にその読みを出します\n"
    "  hy3 say --reading TEXT...    TEXT ごとに 1 行、声が読む読みをカタカナで出します\n"
    "  hy3 say -f FILE              FILE の 1 行ごとに同じことをします\n"
    "  hy3 say -o OUT.wav TEXT      TEXT を選んである声で読んだ音を OUT.wav に書きます\n"
    "  hy3 say --engine             どの読み上げと声で読むか(ないときは代わりに読むものとそのわけ)を出します\n"
    "\n"
    "CSV の見出しは row,name,ticket,c1,c2,…,c150 です。1 行が 1 停留所で、走る順に並べます。\n"
    "  name    停留所名(盤は 1 コマに 2 バイトずつ描くので、全角で書きます)\n"
    "  ticket  その停留所で出す整理券の番号\n"
    "  c1〜c50 その停留所で降りる、整理券 1〜50 を持つ人の運賃(まだ出ていない整理券は 0)\n"
    "  c51〜   ステップ音(1〜3)や情報用数字に使える列\n"
    "row 列は読み飛ばし、空の欄と足りない末尾の列は 0 です。例:\n"
    "  row,name,ticket,c1,c2\n"
    "  1,駅前,1,0,0\n"
    "  2,中町,2,160,0\n"
    "  3,終点,2,180,160\n"
    "盤は系統番号の名前のファイルを読みます(系統 88 なら 88.hy3)。\n"
    "詳しくは docs/fare-data.md、docs/announcements.md、docs/gtfs-import.md を見てください。\n";

// Status 2 marks a wrong command line, while the run functions return 1 for work that failed. main
// passes the line of one command when it knows which was meant.
int usage(const QString& which = QString::fromUtf8(kUsage)) {
    err(which);
    err(QStringLiteral("hy3 --help で使い方を表示します"));
    return 2;
}

// Nothing reaches stdout until the whole file has been read and converted, so a refused file
// leaves empty output and status 1.
int runDump(const QString& path, bool partial) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("hy3: %1: 開けません (%2)").arg(path, f.errorString()));
        return 1;
    }
    const QByteArray bytes = f.readAll();
    // readAll() returns what it got even when reading broke off, so error() has to be asked;
    // otherwise a half-read file would be converted as if it were whole.
    if (f.error() != QFileDevice::NoError) {
        err(QStringLiteral("hy3: %1: 読めません (%2)").arg(path, f.errorString()));
        return 1;
    }
    const fb::hy3tool::DumpResult d = fb::hy3tool::dump(bytes, partial);
    if (!d.error.isEmpty()) {
        err(QStringLiteral("hy3: %1: 読み込めません: %2").arg(path, d.error));
        return 1;
    }
    if (!d.warning.isEmpty()) err(QStringLiteral("hy3: 警告: %1: %2").arg(path, d.warning));
    return out(d.csv);
}

// The CSV is read and converted in full before the fare file is touched; an error on the way
// leaves an existing file as it was.
int runBuild(const QString& csvPath, const QString& outPath) {
    if (fb::hy3tool::sameFile(csvPath, outPath)) {
        err(QStringLiteral(
                "hy3: %1: 入力の CSV と同じファイルです。上書きすると CSV がなくなるので、別の名前を指定してください")
                .arg(outPath));
        return 1;
    }
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("hy3: %1: 開けません (%2)").arg(csvPath, f.errorString()));
        return 1;
    }
    const QByteArray csv = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        err(QStringLiteral("hy3: %1: 読めません (%2)").arg(csvPath, f.errorString()));
        return 1;
    }
    const fb::hy3tool::BuildResult b = fb::hy3tool::buildBytes(csv);
    if (!b.error.isEmpty()) {
        err(QStringLiteral("hy3: %1: %2").arg(csvPath, b.error));
        return 1;
    }
    // Warnings do not stop the build, and neither does an unsuitable file name below: the file is
    // still written and the status can be 0.
    for (const QString& w : b.warnings) err(QStringLiteral("hy3: 警告: %1: %2").arg(csvPath, w));
    const QString nameProblem = fb::hy3tool::routeFileNameProblem(QFileInfo(outPath).fileName());
    if (!nameProblem.isEmpty()) err(QStringLiteral("hy3: 警告: %1").arg(nameProblem));
    const QString e = fb::hy3tool::writeAtomically(outPath, fb::route::hy3::serialize(b.records));
    if (!e.isEmpty()) {
        err(QStringLiteral("hy3: %1: 書き込めません (%2)").arg(outPath, e));
        return 1;
    }
    return 0;
}

// The voice the user chose on the console, from their settings when they have any (a tool does not
// make the settings file).
QString chosenVoice() {
    const QString path = fb::base::IniUserSettings::defaultPath();
    // Checked before the constructor runs, so that a missing file is not handed to it; the null
    // string then stands for no choice.
    if (!QFileInfo(path).isFile()) return {};
    fb::base::IniUserSettings settings(path);
    return settings.get(fb::jtalk::keys::kVoice);
}

// The output is gathered and written in one go, so that out() handles a failed write as it does
// for dump. Error messages are not held back and so come before the text.
int runSay(const QStringList& args) {
    QString collected;
    fb::hy3tool::SayIo io;
    io.out = [&collected](const QString& s) {
        collected += s;
        return true;
    };
    io.err = err;
    const int status = fb::hy3tool::runSay(args, io, chosenVoice());
    const int written = collected.isEmpty() ? 0 : out(collected);
    // A failed write outranks the status of the command itself.
    return written != 0 ? written : status;
}

// Only the tape is required: without fare data or a voice the check still runs, with less to
// report. farePath is taken by value because an empty one may be filled in here.
int runCheckTape(const QString& tapePath, QString farePath) {
    QFile f(tapePath);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("hy3: %1: 開けません (%2)").arg(tapePath, f.errorString()));
        return 1;
    }
    const QByteArray tape = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        err(QStringLiteral("hy3: %1: 読めません (%2)").arg(tapePath, f.errorString()));
        return 1;
    }
    if (farePath.isEmpty()) {
        // 88tp.csv goes with 88.hy3 beside it.
        const QFileInfo info(tapePath);
        const QString name = info.fileName();
        if (name.endsWith(QLatin1String("tp.csv"), Qt::CaseInsensitive)) {
            // Six is the length of "tp.csv": 12tp.csv leaves 12 and gives 12.hy3. If there is no
            // such file, farePath stays empty and the check goes on without fares, whereas a fare
            // file named by the user must open.
            const QString sibling = info.dir().filePath(name.left(name.size() - 6) + QStringLiteral(".hy3"));
            if (QFileInfo::exists(sibling)) farePath = sibling;
        }
    }
    // No value means that there are no fares to compare with; an empty file gives a value of zero
    // bytes, so the two stay distinct.
    std::optional<QByteArray> fare;
    if (!farePath.isEmpty()) {
        QFile h(farePath);
        if (!h.open(QIODevice::ReadOnly)) {
            err(QStringLiteral("hy3: %1: 開けません (%2)").arg(farePath, h.errorString()));
            return 1;
        }
        fare = h.readAll();
        if (h.error() != QFileDevice::NoError) {
            err(QStringLiteral("hy3: %1: 読めません (%2)").arg(farePath, h.errorString()));
            return 1;
        }
    }
    // The reading under each row, when Open JTalk can give it.
    const fb::jtalk::EngineChoice voice = fb::jtalk::chooseEngine(chosenVoice());
    std::optional<fb::jtalk::OpenJTalkSynthesizer> reader;
    // A missing voice costs the readings, not the check: the note says why, and reading stays as
    // constructed.
    if (voice.usable())
        reader.emplace(voice.installation, *voice.voice);
    else
        err(QStringLiteral("hy3: 読みは出しません: %1").arg(voice.note));
    fb::hy3tool::TapeReading reading;
    // Declared outside the block because the lambda holds it by reference and is still in use when
    // checkTape() runs.
    QHash<QString, QString> readings;
    if (reader) {
        // Read ahead, as many at once as Open JTalk allows.
        QStringList texts;
        for (const fb::route::TapeRow& row : fb::route::tapefile::parse(tape)) texts << row.Text;
        const std::vector<fb::jtalk::Reading> made = fb::hy3tool::readingsOf(*reader, texts);
        // made is matched to texts by index, and a text found on several rows ends up as one
        // entry. A failed reading stores its message in place of the kana, so one bad row does not
        // end the check.
        for (qsizetype i = 0; i < texts.size(); ++i)
            readings.insert(texts[i], made[size_t(i)].error.isEmpty()
                                          ? made[size_t(i)].kana
                                          : QStringLiteral("(読めません: %1)").arg(made[size_t(i)].error));
        reading = [&readings](const QString& text) { return readings.value(text); };
    }
    const fb::hy3tool::TapeCheck c = fb::hy3tool::checkTape(tape, fare, reading);
    if (!c.error.isEmpty()) {
        // The file to name is picked from the message text: with fare data loaded, an error
        // containing the word for fare is put down to farePath. Rewording the errors of
        // checkTape() can change which file is named.
        err(QStringLiteral("hy3: %1: %2")
                .arg(fare && c.error.contains(QStringLiteral("運賃")) ? farePath : tapePath, c.error));
        return 1;
    }
    // The status comes from this write alone; the warnings follow even if it failed and do not
    // change it.
    const int written = out(c.report);
    for (const QString& w : c.warnings) err(QStringLiteral("hy3: 警告: %1: %2").arg(tapePath, w));
    return written;
}

int runImport(const QString& feedPath, const QString& outDir) {
    // Asks about stderr, since that is where the progress goes.
    const bool tty = FB_ISATTY(FB_FILENO(stderr)) != 0;
    QElapsedTimer shown;
    shown.start();
    QString lastPhase;
    bool pending = false;  // a rewritten terminal line not yet ended
    // On a terminal one line keeps being rewritten; in a log a line now and then, and at every
    // change of what is being done.
    auto progress = [&](const fb::gtfs::ImportProgress& p) {
        // The kind is the phase up to its first space, so going from "stops 2/10" to "stops 3/10",
        // for example, is no change. lastPhase starts empty, so the first named phase is shown at
        // once.
        const QString kind = p.phase.section(QLatin1Char(' '), 0, 0);
        const bool changed = kind != lastPhase.section(QLatin1Char(' '), 0, 0);
        // Within one kind, a line is dropped if the last one is under 100 ms old on a terminal, or
        // 2000 ms in a log. A fraction of 1.0 passes regardless, so the end is shown.
        if (!changed && p.fraction < 1.0 && shown.elapsed() < (tty ? 100 : 2000)) {
            lastPhase = p.phase;
            return;
        }
        lastPhase = p.phase;
        shown.restart();
        // The cast rounds down: 0.999 shows as 99%, not as finished.
        const QString line = QStringLiteral("hy3: %1 (%2%)").arg(p.phase).arg(static_cast<int>(p.fraction * 100));
        // The erase sequence clears the old line, which would otherwise show behind a shorter new
        // one.
        const QByteArray b = (tty ? QStringLiteral("\r\x1b[K") + line : line + QLatin1Char('\n')).toUtf8();
        pending = tty;
        std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
        std::fflush(stderr);
    };
    fb::gtfs::ImportRequest request;
    request.feedPath = feedPath;
    request.outDir = outDir;
    const fb::gtfs::ImportResult r = fb::gtfs::runImport(request, progress);
    // Ends the rewritten line; without this the next message would be stuck onto it.
    if (pending) std::fputc('\n', stderr);
    for (const QString& w : r.warnings) err(QStringLiteral("hy3: 警告: %1").arg(w));
    if (!r.error.isEmpty()) {
        err(QStringLiteral("hy3: %1").arg(r.error));
        err(QStringLiteral("hy3: 何も書き出していません"));
        return 1;
    }
    // One arg() call fills the markers in a single pass, so a "%2" inside outDir is not taken for
    // a marker. The seventh value is empty when no fares were missing.
    err(QStringLiteral("hy3: %1 に %2 系統 (路線 %3 のうち %4) を書き出しました。停留所 %5 行、警告 %6 件%7。一覧は "
                       "routes.csv です")
            .arg(outDir, QString::number(r.routes.size()), QString::number(r.routesInFeed),
                 QString::number(r.routesWritten), QString::number(r.stopRows), QString::number(r.warnings.size()),
                 r.missingPairs > 0
                     ? QStringLiteral("、運賃の見つからない乗車区間 %1 組 (空欄にしました)").arg(r.missingPairs)
                     : QString()));
    // Names eight files at most: for 11 removed, the message gives the count 11, eight names and
    // an ellipsis.
    if (!r.removedFiles.isEmpty())
        err(QStringLiteral(
                "hy3: 前の取り込みの他の言語の放送 %1 件を消しました (今の系統にはその言語の行がありません): %2")
                .arg(r.removedFiles.size())
                .arg(r.removedFiles.mid(0, 8).join(QStringLiteral(" ")) +
                     (r.removedFiles.size() > 8 ? QStringLiteral(" …") : QString())));
    return 0;
}

}  // namespace

// Commands are matched together with their number of arguments, so what falls through to the usage
// lines is a known command with the wrong count, or no known command.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h") || args[0] == QLatin1String("help"))) {
        return out(QString::fromUtf8(kHelp));
    }
    if (args.size() == 2 && args[0] == QLatin1String("dump")) return runDump(args[1], false);
    // The flag may stand on either side of the file: "dump --partial a.hy3" and "dump a.hy3
    // --partial" both read a.hy3.
    if (args.size() == 3 && args[0] == QLatin1String("dump") && args.contains(QLatin1String("--partial")))
        return runDump(args[1] == QLatin1String("--partial") ? args[2] : args[1], true);
    if (args.size() == 3 && args[0] == QLatin1String("build")) return runBuild(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("import-gtfs")) return runImport(args[1], args[2]);
    // value(2) is a null string when FILE is left out, which makes runCheckTape() look beside the
    // tape.
    if ((args.size() == 2 || args.size() == 3) && args[0] == QLatin1String("check-tape"))
        return runCheckTape(args[1], args.value(2));
    // Takes any number of arguments and leaves them to runSay(), so say has no usage line below.
    if (!args.isEmpty() && args[0] == QLatin1String("say")) return runSay(args.mid(1));
    // A known command with the wrong arguments gets its own line.
    if (!args.isEmpty() && args[0] == QLatin1String("dump"))
        return usage(QStringLiteral("usage: hy3 dump [--partial] FILE"));
    if (!args.isEmpty() && args[0] == QLatin1String("build")) return usage(QStringLiteral("usage: hy3 build CSV FILE"));
    if (!args.isEmpty() && args[0] == QLatin1String("import-gtfs"))
        return usage(QStringLiteral("usage: hy3 import-gtfs FEED OUTDIR"));
    if (!args.isEmpty() && args[0] == QLatin1String("check-tape"))
        return usage(QStringLiteral("usage: hy3 check-tape TPCSV [FILE]"));
    return usage();
}

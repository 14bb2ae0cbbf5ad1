// The program as main() starts it, driven through its control panel by object name: the keypad
// keys 系統 3 5 区間 1, リセット, eight steps, the announcement's 送り, then the close with はい.
// Run from an installed layout by the installed-layout test, it prints what it saw, one key=value
// a line, for that test to check.

#include "app/AppRoot.h"
#include "app/RemoteWiring.h"
#include "panel/ControlPanel.h"
#include "route/FareTable.h"
#include "sound/MidiRenderer.h"
#include "sound/SoundSystem.h"
#include "ticket/TicketRenderer.h"
#include "ui/QtTexts.h"
#include "views/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

void report(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

bool press(fb::panel::ControlPanel& panel, const char* name) {
    auto* b = panel.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!b || !b->isEnabled()) return false;
    b->click();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    static char name[] = "fareboard";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("fareboard"));
    fb::ui::installQtJapanese(app);
    QApplication::setQuitOnLastWindowClosed(false);
    fb::app::AppRoot root;
    QObject::connect(&root, &fb::app::AppRoot::finished, &app, [] { QCoreApplication::exit(0); });
    root.start();
    report("settings", root.settingsFile().filePath());

    QTimer::singleShot(0, &app, [&] {
        fb::panel::ControlPanel& p = root.panel();
        for (const char* key :
             {"CommandButton1_10", "CommandButton1_3", "CommandButton1_5", "CommandButton1_11", "CommandButton1_1"})
            press(p, key);
        report("key", root.sound().openFile(QStringLiteral("S1")));
        press(p, "Command1_1");  // the lamp test waits here
        report("route", root.fares().RouteText);
        report("set", root.sound().openFile(QStringLiteral("S1")));
        for (int i = 0; i < 8; ++i) press(p, "Command2_1");
        report("position", QString::number(root.fares().FarePos));
        report("step", root.sound().openFile(QStringLiteral("S2")));
        report("tape", press(p, "cmdTapeNext") ? root.sound().openFile(QStringLiteral("S3")) : QStringLiteral("-"));
        // The first MIDI play loads the MIDI module from the layout's private library folder.
        root.sound().PlaySnd(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/fareboard/samples/sample.mid"),
            QStringLiteral("S4"), false);
        report("midi", QDir::cleanPath(root.sound().openFile(QStringLiteral("S4"))));
        report("midiProblem", root.sound().midi().problem());
        // The remote's page loads the remote's module from there, and a ticket's bar code its own.
        report("remote", root.remote().load() ? QStringLiteral("loaded") : root.remote().problem());
        report(
            "barcode",
            QString::number(fb::ticket::barcodeModules(fb::ticket::BarcodeType::Code128, QStringLiteral("35")).size()));

        // The close question is answered はい once it is up.
        auto* answer = new QTimer(&app);
        QObject::connect(answer, &QTimer::timeout, &app, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
        });
        answer->start(50);
        p.close();
    });
    return QApplication::exec();
}

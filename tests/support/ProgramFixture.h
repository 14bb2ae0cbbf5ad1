#pragma once
// The whole program in a test: an AppRoot on a settings file of the test's own, with the per-user
// library and the console's settings emptied before each test, and the exit question answered with
// Yes on the way out.

#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "console/ConsoleSettings.h"
#include "console/RouteLibraryController.h"
#include "library/RouteLibrary.h"
#include "panel/ControlPanel.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fbtest {

// Yes to the exit question, OK to anything else.
inline void answerYes(QDialog& d) {
    auto* box = qobject_cast<QMessageBox*>(&d);
    if (box && box->button(QMessageBox::Yes))
        box->button(QMessageBox::Yes)->click();
    else
        d.accept();
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(fb::library::defaultRoot()).removeRecursively();
        QFile::remove(fb::console::ConsoleSettings::defaultPath());
    }
    // Starts the program on the test's settings file and waits for the first look at the library,
    // which the program takes when something first needs it.
    void start(fb::app::AppRoot& root) {
        root.settingsFile().setFilePath(settingsPath());
        QSignalSpy scanned(&root.console().library(), &fb::console::RouteLibraryController::scanned);
        ASSERT_TRUE(root.start());
        root.console().needLibrary();
        ASSERT_TRUE(scanned.wait(5000));
    }
    void quit(fb::app::AppRoot& root) {
        fb::ui::ScopedDialogAnswer yes(answerYes);
        EXPECT_TRUE(root.panel().close());
    }
    QString settingsPath() const { return dir.filePath(QStringLiteral("fareboard.in4")); }

    QTemporaryDir dir;
};

}  // namespace fbtest

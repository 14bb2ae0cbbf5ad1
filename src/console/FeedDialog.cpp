/*
 * Asks for a feed, which may be a zip file or an unpacked folder, though the file dialog
 * underneath picks existing files only. accept() recognises a feed folder itself and leaves every
 * other choice to Qt; either way the result ends up in chosen_.
 */
#include "console/FeedDialog.h"

#include <QFileInfo>
#include <QLineEdit>

namespace fb::console {

FeedDialog::FeedDialog(QWidget* parent, const QString& startFolder) : QFileDialog(parent) {
    setObjectName(QStringLiteral("FeedDialog"));
    setWindowTitle(QStringLiteral("フィードを読み込む"));
    // Qt's own dialog everywhere: the typed-folder rule below needs it, and it looks the same on every desktop.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters({QStringLiteral("GTFS-JP のフィード (*.zip *.ZIP)"), QStringLiteral("すべてのファイル (*)")});
    setLabelText(QFileDialog::Accept, QStringLiteral("読み込む"));
    setLabelText(QFileDialog::FileName, QStringLiteral("zip かフォルダー:"));
    if (!startFolder.isEmpty()) setDirectory(startFolder);
}

bool FeedDialog::isFeedFolder(const QString& path) {
    const QFileInfo dir(path);
    return dir.isDir() && QFileInfo(dir.filePath() + QStringLiteral("/stops.txt")).isFile();
}

void FeedDialog::accept() {
    QString typed;
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); edit && !edit->text().isEmpty()) {
        typed = edit->text();
        // With /data open, typing "bus" is looked up as /data/bus.
        if (QFileInfo(typed).isRelative()) typed = directory().filePath(typed);
    }
    const QStringList picked = selectedFiles();
    const QString path = !typed.isEmpty() ? typed : picked.value(0);
    if (isFeedFolder(path)) {
        chosen_ = QFileInfo(path).absoluteFilePath();
        // Goes past QFileDialog::accept(), which would open the folder instead of choosing it.
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
    // Qt may refuse the name and keep the dialog open; chosen_ is then left alone.
    if (result() == QDialog::Accepted) chosen_ = selectedFiles().value(0);
}

}  // namespace fb::console

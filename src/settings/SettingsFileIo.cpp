#include "settings/SettingsFileIo.h"

#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fb::settings {
namespace {

// Error numbers in the style the operator knows from the old program's file layer.
struct FileFailure {
    int code;
    QString description;
};

FileFailure failureOf(QFileDevice::FileError e, const QString& detail) {
    int code = 75;
    QString what;
    switch (e) {
    case QFileDevice::ReadError:
        code = 57;
        what = QStringLiteral("ファイルを読み込めません。");
        break;
    case QFileDevice::WriteError:
        code = 57;
        what = QStringLiteral("ファイルに書き込めません。");
        break;
    case QFileDevice::ResourceError:
        code = 61;
        what = QStringLiteral("ディスクの空きが足りません。");
        break;
    case QFileDevice::PermissionsError:
        code = 70;
        what = QStringLiteral("書き込みが許可されていません。");
        break;
    case QFileDevice::OpenError:
        code = 75;
        what = QStringLiteral("ファイルを開けません。");
        break;
    case QFileDevice::RenameError:
        code = 75;
        what = QStringLiteral("ファイルを置き換えられません。");
        break;
    case QFileDevice::AbortError:
        code = 75;
        what = QStringLiteral("保存が中断されました。");
        break;
    default:
        code = 75;
        what = QStringLiteral("パスまたはファイルにアクセスできません。");
        break;
    }
    if (!detail.isEmpty()) what += QStringLiteral(" (") + detail + QLatin1Char(')');
    return {code, what};
}

QString messageOf(QFileDevice::FileError e, const QString& detail) {
    const FileFailure f = failureOf(e, detail);
    return fileErrorText(f.code, f.description);
}

}  // namespace

QString fileErrorText(int code, const QString& description) {
    return QStringLiteral("エラー Code:") + QString::number(code) + QStringLiteral("\r\n内容:") + description;
}

bool writeSettingsBytes(const QString& path, const QByteArray& bytes, QString* errorText) {
    QSaveFile file(path);
    auto fail = [&] {
        const QString message = messageOf(file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error(),
                                          file.errorString());
        file.cancelWriting();
        if (errorText) *errorText = message;
        return false;
    };
    // Where no new file may be made beside it but the file itself may be written, it is written
    // in place, as it always was; everywhere else the old file stays until the new one is whole.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a short write (a full disk) is seen here: through the write buffer the
    // file layer can report it as success and the cut file would then replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) return fail();
        done += static_cast<qsizetype>(n);
    }
    if (!file.flush() || !file.commit()) return fail();
    return true;
}

SettingsRead readSettingsBytes(const QString& path, QByteArray& bytes, QString* errorText) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) return SettingsRead::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText) *errorText = messageOf(file.error(), file.errorString());
        return SettingsRead::Failed;
    }
    // Nothing beyond the longest possible file is ever read.
    bytes = file.read(settingsfile::kMaxFileBytes);
    if (file.error() != QFileDevice::NoError) {
        if (errorText) *errorText = messageOf(QFileDevice::ReadError, file.errorString());
        return SettingsRead::Failed;
    }
    return SettingsRead::Read;
}

}  // namespace fb::settings

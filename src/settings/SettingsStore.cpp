#include "settings/SettingsStore.h"

#include "base/Messages.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fb {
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
    case QFileDevice::ReadError: code = 57; what = QStringLiteral("ファイルを読み込めません。"); break;
    case QFileDevice::WriteError: code = 57; what = QStringLiteral("ファイルに書き込めません。"); break;
    case QFileDevice::ResourceError: code = 61; what = QStringLiteral("ディスクの空きが足りません。"); break;
    case QFileDevice::PermissionsError: code = 70; what = QStringLiteral("書き込みが許可されていません。"); break;
    case QFileDevice::OpenError: code = 75; what = QStringLiteral("ファイルを開けません。"); break;
    case QFileDevice::RenameError: code = 75; what = QStringLiteral("ファイルを置き換えられません。"); break;
    case QFileDevice::AbortError: code = 75; what = QStringLiteral("保存が中断されました。"); break;
    default: code = 75; what = QStringLiteral("パスまたはファイルにアクセスできません。"); break;
    }
    if (!detail.isEmpty()) what += QStringLiteral(" (") + detail + QLatin1Char(')');
    return {code, what};
}

}  // namespace

QString fileErrorText(int code, const QString& description) {
    return QStringLiteral("エラー Code:") + QString::number(code) + QStringLiteral("\r\n内容:") + description;
}

bool writeSettingsBytes(const QString& path, const QByteArray& bytes, QString* errorText) {
    QSaveFile file(path);
    auto fail = [&] {
        const FileFailure f = failureOf(file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error(),
                                        file.errorString());
        file.cancelWriting();
        if (errorText) *errorText = fileErrorText(f.code, f.description);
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

SettingsStore::SettingsStore(OptionsPort& options, BoardProps& board, PanelProps& panel, MessageSink& messages)
    : options_(options), board_(board), panel_(panel), messages_(messages), path_(settingsfile::defaultPath()) {}

bool SettingsStore::SaveSettingsFile() {
    settingsfile::Contents c;
    for (int t = 1; t <= kFareCells; ++t) c.digits[static_cast<size_t>(t - 1)] = board_.digitFormat(t);
    c.settings = options_.GetOptionInfo();
    c.ctrl = panel_.GetCtrlDataInfo();
    c.form = board_.GetFormInfo();
    c.customColors = options_.CustomColors();
    const QByteArray bytes = settingsfile::encode(c);

    QString error;
    if (writeSettingsBytes(path_, bytes, &error)) return true;
    messages_.showMessage(error);
    return false;
}

bool SettingsStore::LoadSettingsFile() {
    const QFileInfo info(path_);
    if (path_.isEmpty() || !info.exists() || info.isDir()) return false;

    settingsfile::Contents c;
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            const FileFailure f = failureOf(file.error(), file.errorString());
            messages_.showMessage(fileErrorText(f.code, f.description));
            return false;
        }
        // Nothing beyond the longest possible file is ever read.
        const QByteArray bytes = file.read(settingsfile::kMaxFileBytes);
        if (file.error() != QFileDevice::NoError) {
            const FileFailure f = failureOf(QFileDevice::ReadError, file.errorString());
            messages_.showMessage(fileErrorText(f.code, f.description));
            return false;
        }
        c = settingsfile::decode(bytes).contents;
    }
    options_.CustomColors() = c.customColors;

    const SettingsRecord& s = c.settings;
    for (int t = 1; t <= kFareCells; ++t) {
        board_.setDigitFormat(t, c.digits[static_cast<size_t>(t - 1)]);
        board_.setDigitColours(DigitId::fare(t), s.DigitBackColor, s.DigitUnlitColor, s.DigitLitColor);
        board_.setDigitBlank(t);
    }
    for (int i = 0; i < 2; ++i)
        board_.setDigitColours(DigitId::time(i), s.DigitBackColor, s.DigitUnlitColor, s.DigitLitColor);

    board_.setChimeiBackColor(s.StopNameBackColor);
    board_.setChimeiForeColor(s.StopNameForeColor);
    board_.setTsugiwaMode(s.NextIsMode);
    board_.setTsugiwaColor(s.NextIsColor);
    board_.setTsugiwaBold(s.NextIsBold != 0);
    board_.setTsugiwaFontMode(s.NextIsFontMode);

    // The values, then all options, each apply the backlight: one failing picture, one message.
    panel_.asOneOperation([&] {
        options_.SetOptionInfo(s);
        panel_.SetCtrlDataInfo(c.ctrl);
        board_.SetFormInfo(c.form);
        options_.SetProp();
    });
    return true;
}

}  // namespace fb

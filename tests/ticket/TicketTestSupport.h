#pragma once
// Paths of the sample plug-ins and a scratch folder for plug-ins written by a test.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace fb::ticket::test {

inline QString samplePath(const char* name) {
    return QStringLiteral(FB_SOURCE_DIR "/data/samples/") + QString::fromLatin1(name);
}
inline QString basicSample() { return samplePath("minato-basic.4SP"); }
inline QString barcodeSample() { return samplePath("nagisa-barcode.4SP"); }
inline QString tallSample() { return samplePath("yamate-tall.4SP"); }

class PluginFiles {
public:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        return path;
    }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// The smallest valid plug-in around some items and header lines.
inline QByteArray minimalPlugin(const QByteArray& header, const QByteArray& draw) {
    return "[4SP]\nFormat=1\nSize=100,80\n" + header + "\n[Draw]\n" + draw + "\n";
}

}  // namespace fb::ticket::test

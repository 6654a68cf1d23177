#pragma once
// Photos in the phone formats (HEIC, AVIF), made at test time with libheif's heif-enc
// (Debian libheif-examples), so that the fixtures do not come from the encoder under
// test. A test that cannot make one skips with the reason.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Writes `picture` as `path` (.heic or .avif) through a PNG and heif-enc; a thumbnail of
// at most `thumbnail` pixels is stored beside the picture when `thumbnail` > 0. Returns
// an empty string on success, otherwise why it could not.
inline QString WriteWithHeifEnc(const QImage& picture, const QString& path, int thumbnail = 0)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    if (tool.isEmpty()) return QStringLiteral("heif-enc is not installed (Debian package libheif-examples)");
    const QString png = path + QStringLiteral(".src.png");
    if (!picture.convertToFormat(QImage::Format_RGB32).save(png, "PNG")) return QStringLiteral("cannot write ") + png;
    QStringList args = {QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("--no-alpha")};
    if (path.endsWith(QLatin1String(".avif"))) args << QStringLiteral("-A");
    if (thumbnail > 0) args << QStringLiteral("-t") << QString::number(thumbnail);
    args << QStringLiteral("-o") << path << png;
    QProcess process;
    process.start(tool, args);
    const bool finished = process.waitForFinished(120000);
    QFile::remove(png);
    if (!finished || process.exitCode() != 0 || !QFile::exists(path))
        return QStringLiteral("heif-enc could not write %1: %2")
            .arg(path, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return QString();
}

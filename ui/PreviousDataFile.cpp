// SPDX-License-Identifier: MIT
#include "ui/PreviousDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QStandardPaths>

#include "core/files/FileWriter.h"
#include "core/files/IoError.h"
#include "core/text/ProgramTexts.h"

namespace PreviousDataFile {

namespace {

std::string Shown(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

// The file as the user would look for it: a path, or its bare name when there is none.
std::string ShownFile()
{
    const QString path = Path();
    return path.isEmpty() ? DataFileName : Shown(path);
}

}  // namespace

QString Folder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // The XDG base-directory rules: a relative XDG_DATA_HOME is ignored, so the data never
    // lands in whatever folder the program was started from.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        const QString home = QDir::homePath();
        if (home.isEmpty())
            return QString();
        base = home + QStringLiteral("/.local/share");
    }
    for (const QString& part : {QCoreApplication::organizationName(), QCoreApplication::applicationName()}) {
        if (!part.isEmpty())
            base += QLatin1Char('/') + part;
    }
    return QDir::cleanPath(base);
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#endif
}

QString Path()
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QString::fromLatin1(DataFileName);
}

void Write(const std::string& bytes)
{
    const QString folder = Folder();
    if (folder.isEmpty())
        throw IoError(CannotWriteFileMessage(DataFileName, NoDataFolderReason));

    // The file holds clinical scores: the folder (as the XDG rules ask) and the file are
    // the user's alone. The file is never written through a link, so that Clear Data,
    // which removes what is at the path, removes the data.
    CreateFolders(QFile::encodeName(folder).toStdString(), 0700, ShownFile());
    WriteWholeFile(QFile::encodeName(Path()).toStdString(), bytes, FileTarget::Private);
}

std::optional<std::string> Read(bool contentWanted)
{
    const QString path = Path();
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    // A pipe or device of that name would block or never end; it is no data file.
    if (!info.isFile())
        throw IoError("Cannot read the file " + Shown(path) + ": it is not a regular file.");

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError("Cannot read the file " + Shown(path) + ": " + file.errorString().toStdString());
    std::string content;
    if (contentWanted) {
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw IoError("Cannot read the file " + Shown(path) + ": " + file.errorString().toStdString());
        content.assign(data.constData(), static_cast<std::size_t>(data.size()));
    }
    file.close();
    return content;
}

void Delete()
{
    const QString path = Path();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        QFile::remove(path);
}

}  // namespace PreviousDataFile

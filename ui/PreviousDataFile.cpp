#include "ui/PreviousDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "core/IoError.h"
#include "core/ProgramTexts.h"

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
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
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
        throw IoError("Cannot write the file " + DataFileName + ": the system names no folder for the program's data.");

    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        throw IoError("Cannot write the file " + ShownFile() + ": the folder " + Shown(folder) +
                      " cannot be created (" + error.message() + ").");

    const QString path = Path();
    QSaveFile file(path);
    // Unbuffered: commit() does not see an error that only the flush of buffered bytes
    // meets (a full disk, a file size limit) and would rename a short file into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw IoError("Cannot write the file " + Shown(path) + ": " + file.errorString().toStdString());
    const auto failed = [&] {
        return IoError("Cannot write the file " + Shown(path) + ": " + file.errorString().toStdString());
    };
    // A short write is tried again, so that the system's reason (a full disk, a size
    // limit) is what the error box names.
    const auto size = static_cast<qint64>(bytes.size());
    for (qint64 written = 0; written < size;) {
        const qint64 count = file.write(bytes.data() + written, size - written);
        if (count <= 0)
            throw failed();
        written += count;
    }
    if (!file.commit())
        throw failed();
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

// SPDX-License-Identifier: MIT
#pragma once

// Whole-file reads and writes for the window tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// The file's bytes, or none when it cannot be read.
inline std::optional<QByteArray> FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

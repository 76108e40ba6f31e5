// SPDX-License-Identifier: MIT
#pragma once

// A fresh per-user data folder for each test function: the program finds its data file
// under XDG_DATA_HOME, which it reads anew at every use.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct DataHome {
    QTemporaryDir root;

    DataHome() { qputenv("XDG_DATA_HOME", QFile::encodeName(root.path())); }

    // Where the program keeps its data: <XDG_DATA_HOME>/<application name>.
    QString Folder() const { return root.path() + QLatin1Char('/') + QCoreApplication::applicationName(); }
    QString DataFile() const { return Folder() + QStringLiteral("/quorvale.txt"); }

    QByteArray DataFileBytes() const
    {
        QFile file(DataFile());
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    bool WriteDataFile(const QByteArray& bytes) const
    {
        if (!QDir().mkpath(Folder()))
            return false;
        QFile file(DataFile());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

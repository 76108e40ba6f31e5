// SPDX-License-Identifier: MIT
#pragma once

// A fresh per-user data folder for each test function: the program finds its data file
// under XDG_DATA_HOME, which it reads anew at every use.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "tests/util/FileBytes.h"

struct DataHome {
    QTemporaryDir root;

    DataHome() { qputenv("XDG_DATA_HOME", QFile::encodeName(root.path())); }

    // Where the program keeps its data: <XDG_DATA_HOME>/<application name>.
    QString Folder() const { return root.path() + QLatin1Char('/') + QCoreApplication::applicationName(); }
    QString DataFile() const { return Folder() + QStringLiteral("/quorvale.txt"); }

    // Empty when there is no data file.
    QByteArray DataFileBytes() const { return FileBytes(DataFile()).value_or(QByteArray()); }

    bool WriteDataFile(const QByteArray& bytes) const
    {
        return QDir().mkpath(Folder()) && WriteFileBytes(DataFile(), bytes);
    }
};

// SPDX-License-Identifier: MIT
#pragma once

// Keeps every core of the machine busy while a test runs, as other work on a shared machine
// would: one busy loop per core, each a child process of the test that it ends when it is
// done, and that ends by itself after five minutes should the test not get to end it.

#include <QProcess>
#include <QThread>
#include <QtTest>
#include <memory>
#include <vector>

class BusyCores {
public:
    BusyCores()
    {
        for (int core = 0; core < QThread::idealThreadCount(); ++core) {
            auto loop = std::make_unique<QProcess>();
            loop->start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("while ((SECONDS < 300)); do :; done")});
            if (!loop->waitForStarted())
                qFatal("cannot start a busy loop: %s", qPrintable(loop->errorString()));
            loops.push_back(std::move(loop));
        }
    }

    ~BusyCores()
    {
        for (const auto& loop : loops) {
            loop->kill();
            loop->waitForFinished();
        }
    }

    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> loops;
};

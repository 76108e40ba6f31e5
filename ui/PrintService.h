// SPDX-License-Identifier: MIT
#pragma once

// The print service (CUPS), asked directly rather than through Qt's printer classes, which
// drop its answers: a queue that rejects jobs, a stopped queue, a refused job or a service
// that is not running must never pass for a printed report. Every failure throws IoError
// with a message that names the printer and the reason the service gave.

#include <memory>
#include <string>
#include <string_view>

class PrintService {
public:
    // Connects to the user's print service; throws when it cannot be reached.
    PrintService();
    ~PrintService();
    PrintService(const PrintService&) = delete;
    PrintService& operator=(const PrintService&) = delete;

    // The user's default printer (its queue name, with "/instance" where one is chosen), once
    // it is known to take a job now: throws when there is none, when it rejects jobs and when
    // it is stopped (a job sent there would wait, unseen, until someone starts the queue).
    std::string ReadyDefaultPrinter();

    // Hands one PDF document to the default printer as one job, in the given paper size (a
    // media name the service knows, such as "A4"; empty for the queue's own). Returns once the
    // service has accepted the whole document; a job it took only in part is cancelled.
    void PrintPdf(const std::string& jobName, std::string_view pdf, const std::string& media);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

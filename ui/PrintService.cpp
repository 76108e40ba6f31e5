// SPDX-License-Identifier: MIT
#include "ui/PrintService.h"

#include <cups/cups.h>

#include <algorithm>

#include "core/files/IoError.h"

namespace {

// Every message thrown here starts with this prefix.
const std::string Failed = "Printing failed: ";

// The service's words, as a clause in parentheses: without its final full stop, since the
// message goes on; nothing when it gave none.
std::string InParentheses(std::string reason)
{
    // Trailing dots and spaces are stripped: "Forbidden. " becomes " (Forbidden)", and a reason
    // made only of dots gives nothing.
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    return reason.empty() ? std::string() : " (" + reason + ")";
}

std::string LastReason()
{
    // The text may be null, which counts as no reason.
    const char* reason = cupsLastErrorString();
    return InParentheses(reason ? reason : "");
}

std::string Quoted(const std::string& printer)
{
    return "\"" + printer + "\"";
}

// Marked noreturn so callers can use it on paths that would otherwise need a value.
[[noreturn]] void ServiceUnreachable()
{
    const char* server = cupsServer();
    // With cupsServer giving "localhost", the message reads: Printing failed: the print service
    // cannot be reached (CUPS at localhost).
    throw IoError(Failed + "the print service cannot be reached" +
                  InParentheses(std::string("CUPS at ") + (server ? server : "its default address")) + ".");
}

bool ServiceGone()
{
    // This separates a service that has gone away from a printer's own refusal, so the two get
    // different messages.
    return cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

std::string Option(const cups_dest_t& dest, const char* name)
{
    // A missing option gives an empty string, so the comparisons against "false" or a state number
    // simply do not match.
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

// What the queue's state message says; its reason keywords where it has none ("paused").
std::string StateReason(http_t* http, const cups_dest_t& dest)
{
    std::string message;
    const std::string uri = Option(dest, "printer-uri-supported");
    if (!uri.empty()) {
        // cupsDoRequest frees the request itself; only the response is deleted here.
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "printer-state-message");
        if (ipp_t* response = cupsDoRequest(http, request, "/")) {
            if (ipp_attribute_t* attribute = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
                if (const char* text = ippGetString(attribute, 0, nullptr))
                    message = text;
            }
            ippDelete(response);
        }
    }
    if (message.empty()) {
        message = Option(dest, "printer-state-reasons");
        // The keyword "none" means there is no reason to show, so the clause is left out.
        if (message == "none")
            message.clear();
    }
    return InParentheses(message);
}

}  // namespace

struct PrintService::Connection {
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;

    // dest is freed before the connection is closed; a field still null, as after a failed
    // connect, is skipped.
    ~Connection()
    {
        if (dest)
            cupsFreeDests(1, dest);
        if (http)
            httpClose(http);
    }
};

PrintService::PrintService() : connection(std::make_unique<Connection>())
{
    // It uses the user's encryption setting, blocks, and waits up to 30000 ms. If it fails, the
    // constructor throws and unique_ptr frees the empty Connection.
    connection->http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!connection->http)
        ServiceUnreachable();
}

PrintService::~PrintService() = default;

std::string PrintService::ReadyDefaultPrinter()
{
    // The default of the PRINTER and LPDEST variables and of the user's printer options,
    // else the service's own.
    connection->dest = cupsGetNamedDest(connection->http, nullptr, nullptr);
    if (!connection->dest) {
        if (ServiceGone())
            ServiceUnreachable();
        throw IoError(Failed + "no default printer is set up on this computer" + LastReason() + ".");
    }
    const cups_dest_t& dest = *connection->dest;
    // A chosen instance is shown as "name/instance", as the header promises.
    const std::string printer = dest.instance ? std::string(dest.name) + "/" + dest.instance : std::string(dest.name);

    if (Option(dest, "printer-is-accepting-jobs") == "false")
        throw IoError(Failed + "the printer " + Quoted(printer) + " is not accepting jobs" +
                      StateReason(connection->http, dest) + ".");
    // The state option is text, so it is compared with the stopped state's number written out in
    // decimal.
    if (Option(dest, "printer-state") == std::to_string(IPP_PSTATE_STOPPED))
        throw IoError(Failed + "the printer " + Quoted(printer) + " is stopped" + StateReason(connection->http, dest) +
                      "; nothing was sent to it.");
    return printer;
}

void PrintService::PrintPdf(const std::string& jobName, std::string_view pdf, const std::string& media)
{
    http_t* http = connection->http;
    // This needs ReadyDefaultPrinter to have run successfully first; until then connection->dest
    // is null.
    const char* queue = connection->dest->name;
    const std::string printer = Quoted(queue);

    cups_option_t* options = nullptr;
    int optionCount = 0;
    // Empty media adds no option, leaving the queue's own paper size.
    if (!media.empty())
        optionCount = cupsAddOption("media", media.c_str(), optionCount, &options);
    const int job = cupsCreateJob(http, queue, jobName.c_str(), optionCount, options);
    // The options are freed whatever the outcome; a job id of 0 means creation failed.
    cupsFreeOptions(optionCount, options);
    if (job == 0) {
        if (ServiceGone())
            ServiceUnreachable();
        throw IoError(Failed + "the printer " + printer + " refused the job" + LastReason() + ".");
    }

    // A job the service took only in part is withdrawn, so that no half of a report prints.
    const auto fail = [&](const std::string& reason) {
        const std::string what = Failed + "the printer " + printer + " did not take the document" +
                                 InParentheses(reason) + "; the job was cancelled.";
        // The cancel goes over the default connection, because http may be in the middle of an
        // unfinished document request.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0);
        throw IoError(what);
    };
    http_status_t status = cupsStartDocument(http, queue, job, jobName.c_str(), CUPS_FORMAT_PDF, 1);
    // The document goes in pieces of at most 65536 bytes while the service keeps answering
    // CONTINUE. For example, 150000 bytes go as 65536, 65536 and 18928; an empty document writes
    // nothing.
    for (std::size_t done = 0; status == HTTP_STATUS_CONTINUE && done < pdf.size();) {
        const std::size_t piece = std::min<std::size_t>(pdf.size() - done, 65536);
        status = cupsWriteRequestData(http, pdf.data() + done, piece);
        done += piece;
    }
    if (status != HTTP_STATUS_CONTINUE) {
        const char* reason = cupsLastErrorString();
        // When the service gave no text, the HTTP status's own description serves as the reason.
        fail(reason && *reason ? reason : httpStatus(status));
    }
    // Statuses up to OK_CONFLICTING count as success; anything above means the service did not
    // take the whole document, so the job is cancelled.
    if (cupsFinishDocument(http, queue) > IPP_STATUS_OK_CONFLICTING)
        fail(cupsLastErrorString() ? cupsLastErrorString() : "");
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/submit.h"

#include <curl/curl.h>

#include <memory>
#include <nlohmann/json.hpp>

namespace chart {

namespace {

// Posts one recording to a server with libcurl and words the JSON answer for a terminal.
// sendRecording fills a Sent: either failure is set and status stays 0, or status holds the HTTP
// code and body the bytes that the write callback here gathered chunk by chunk. The callback must
// return the full byte count, since libcurl aborts the transfer on any other. sentReport reads
// status and body but not failure, so a caller looks at failure first.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// A server's words as the terminal may show them: control bytes as \xHH.
std::string printable(const std::string& text) {
    std::string out;
    // The bytes are taken as unsigned: as signed chars, those from 0x80 up would be negative, pass
    // the test below 0x20 and break UTF-8 names into escapes.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            // The high half comes first: 0x1b gives digits 1 and 11, so \x1b.
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Drops every trailing slash, so that host// with a path appended has just one slash between them.
std::string withoutSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

Sent sendRecording(const std::string& url, const std::string& recordingBytes,
                   const std::string& name) {
    Sent sent;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        sent.failure = "no connection can be made (libcurl did not start)";
        return sent;
    }
    std::string address = withoutSlash(url) + "/api/runs";
    if (!name.empty()) {
        // Escaped so that a name cannot end or split the query: a&b is sent as a%26b. The buffer
        // is libcurl's and goes back through curl_free.
        std::unique_ptr<char, void (*)(void*)> escaped(
            curl_easy_escape(curl.get(), name.data(), int(name.size())), curl_free);
        address += "?name=" + std::string(escaped.get());
    }
    // Replaces the form content type libcurl gives a POST by default. libcurl keeps only the
    // pointer, so the list must live until the transfer is done.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(
        curl_slist_append(nullptr, "Content-Type: application/octet-stream"), curl_slist_free_all);
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    // The body is not copied either, and its size is given because a recording may hold zero
    // bytes, where libcurl would otherwise stop counting.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, recordingBytes.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(recordingBytes.size()));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sent.body);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    // The server verifies before it answers: up to its 30 s and a little.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 90L);
    // An HTTP error status still counts as CURLE_OK here, so a refusal's body reaches sentReport.
    const CURLcode done = curl_easy_perform(curl.get());
    if (done != CURLE_OK) {
        sent.failure = curl_easy_strerror(done);
        return sent;
    }
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &sent.status);
    return sent;
}

std::string sentReport(const std::string& url, const Sent& sent) {
    // With exceptions off, a body that is not JSON gives a discarded value, which fails is_object
    // below.
    nlohmann::json answer = nlohmann::json::parse(sent.body, nullptr, false);
    // Looked at before the status, so the server's own reason is shown whatever the code.
    if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
        return "refused (" + std::to_string(sent.status) +
               "): " + printable(answer["error"].get<std::string>()) + "\n";
    if ((sent.status != 200 && sent.status != 201) || !answer.is_object() ||
        !answer.contains("runs") || !answer["runs"].is_array())
        return "the server's answer (" + std::to_string(sent.status) + ") is not a chart's\n";
    std::string report;
    for (const auto& run : answer["runs"]) {
        // Absent fields read as 0 or empty. The status speaks for all the runs at once: 200 means
        // already on the board, 201 verified.
        report += "rank " + std::to_string(run.value("rank", 0)) + ": " +
                  printable(run.value("name", std::string())) + ", " +
                  std::to_string(run.value("score", 0)) + " (" +
                  std::to_string(run.value("screens", 0)) +
                  (run.value("screens", 0) == 1 ? " screen, " : " screens, ") +
                  printable(run.value("ending", std::string())) + ")" +
                  (sent.status == 200 ? ", already on the board" : ", verified") + "\n";
    }
    report += "the board: " + withoutSlash(url) +
              printable(answer.value("page", std::string("/"))) + "\n";
    return report;
}

}  // namespace chart

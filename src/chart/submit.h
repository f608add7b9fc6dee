// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// Sending a recording to a chart server, as `garvolk-chart submit` does.
namespace chart {

struct Sent {
    long status = 0;      // the HTTP status, 0 when no answer came
    std::string body;     // the server's answer
    std::string failure;  // why nothing was answered
};

// Posts the recording to URL's /api/runs, with the name when not empty.
Sent sendRecording(const std::string& url, const std::string& recordingBytes,
                   const std::string& name);

// What the server's answer means to the player, in lines.
std::string sentReport(const std::string& url, const Sent& sent);

}  // namespace chart

// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/board_page.h"

namespace chart {

namespace {

// The class names n and proof are the ones boardPage writes on its cells and paragraphs, so a
// rename has to be made in both places. The text goes into the style element unescaped.
const char* const style =
    R"(body{font-family:sans-serif;max-width:52em;margin:1em auto;padding:0 1em;background:#002;color:#eee}
a{color:#ff5}table{border-collapse:collapse;width:100%}th,td{padding:.2em .5em;text-align:left}
td.n{text-align:right}tr:nth-child(even){background:#113}.proof{color:#ccc;font-size:.9em})";

// boardPage inserts this without escapeHtml, so a bare & or < added here would reach the browser
// as markup.
const char* const proof =
    "Every run here was proved by replaying its recording with the game's own engine: "
    "it follows every rule of the game from its screens, and its score is the score of "
    "that replay. A replay cannot tell whether a person or a program pressed the keys, "
    "nor whether the clock the game read ran at the speed of real time.";

// The result is not escaped; boardPage passes it through escapeHtml before it goes into an href.
std::string boardLink(const std::string& board, const std::string& shipped) {
    return board == shipped ? "/" : "/boards/" + board;
}

}  // namespace

// One pass over the input, so the & of an entity just written is not escaped again: <b> becomes
// &lt;b&gt;. The bytes of a multi-byte UTF-8 character match no case and pass through unchanged.
std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// An id shorter than 12 characters comes back whole. The title is plain text, still to be escaped
// by whoever puts it into a page.
std::string boardTitle(const std::string& board, const std::string& shippedBoard) {
    return board == shippedBoard ? "shipped screens" : board.substr(0, 12);
}

std::string boardPage(const PageOfBoard& page) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width\">"
        "<title>GARVOLK shared chart: " +
        escapeHtml(page.title) + "</title><style>" + style +
        "</style></head><body>\n<h1>GARVOLK shared chart</h1>\n<h2>" + escapeHtml(page.title) +
        "</h2>\n<p class=\"proof\">" + proof + "</p>\n";
    if (page.runs.empty()) {
        html += "<p>No run has been sent for these screens yet.</p>\n";
    } else {
        html +=
            "<table><tr><th>rank</th><th>name</th><th>score</th><th>screens</th>"
            "<th>ending</th><th>date</th><th></th></tr>\n";
        for (const StoredRun& stored : page.runs) {
            const Run& run = stored.run;
            // The cells follow the order of the header row above, with the watch link under its
            // empty last heading. The part of the link after # stays in the browser and is not
            // sent with the request for the page.
            html += "<tr><td class=\"n\">" + std::to_string(stored.rank) + "</td><td>" +
                    escapeHtml(run.name) + "</td><td class=\"n\">" + std::to_string(run.score) +
                    "</td><td class=\"n\">" + std::to_string(run.screens) + "</td><td>" +
                    escapeHtml(run.ending) + "</td><td>" + escapeHtml(stored.date.substr(0, 10)) +
                    "</td><td><a href=\"/play/index.html#watch=/runs/" + escapeHtml(run.id) +
                    ".rec\">watch</a></td></tr>\n";
        }
        html += "</table>\n";
    }
    if (page.more || page.offset > 0) {
        const std::string here = boardLink(page.board, page.shippedBoard);
        html += "<p>";
        // A step back is a fixed 100 runs and stops at the top: offset 250 leads to 150, offset 40
        // to 0.
        if (page.offset > 0)
            html += "<a href=\"" + escapeHtml(here) +
                    "?offset=" + std::to_string(std::max<std::int64_t>(0, page.offset - 100)) +
                    "\">higher</a> ";
        // A step forward is the number of runs shown, so none is skipped: offset 100 with 100 runs
        // leads to 200.
        if (page.more)
            html += "<a href=\"" + escapeHtml(here) +
                    "?offset=" + std::to_string(page.offset + std::int64_t(page.runs.size())) +
                    "\">lower</a>";
        html += "</p>\n";
    }
    // The heading and the list are opened at the first board that is not this page's own, so a
    // chart with no other board gets no empty list.
    bool listed = false;
    for (const Board& other : page.others) {
        if (other.id == page.board) continue;
        if (!listed) html += "<h2>Other screens</h2>\n<ul>\n";
        listed = true;
        html += "<li><a href=\"" + escapeHtml(boardLink(other.id, page.shippedBoard)) + "\">" +
                escapeHtml(boardTitle(other.id, page.shippedBoard)) +
                "</a>: " + std::to_string(other.runs) + (other.runs == 1 ? " run" : " runs") +
                ", best " + std::to_string(other.best) + "</li>\n";
    }
    // Closes the list only if the loop opened it.
    if (listed) html += "</ul>\n";
    html +=
        "<p><a href=\"/play/index.html\">Play in the browser</a> &middot; runs are sent "
        "with <code>garvolk-chart submit FILE --to URL</code>. A recording holds the "
        "chart it was played with.</p>\n</body></html>\n";
    return html;
}

}  // namespace chart

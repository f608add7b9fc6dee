// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "chart/store.h"

// The board as a page for people: every run with a link that plays it in the
// web edition, and plainly what a verified run proves and what it cannot.
namespace chart {

// Text made safe inside HTML, in an element or an attribute.
std::string escapeHtml(const std::string& text);

struct PageOfBoard {
    std::string board;  // its digest
    std::string title;
    std::vector<StoredRun> runs;  // from the first shown
    std::vector<Board> others;    // the other boards, linked
    std::string shippedBoard;
    std::int64_t offset = 0;
    bool more = false;  // runs beyond the last shown
};

std::string boardPage(const PageOfBoard& page);

// The board's title: "shipped screens", else its first 12 hex digits.
std::string boardTitle(const std::string& board, const std::string& shippedBoard);

}  // namespace chart

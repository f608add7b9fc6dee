// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <ostream>
#include <string>

class Editor;

// A screen's changes kept when the editor ends without its author's word (a
// signal, a failure it cannot go on from): a new file beside the screen's,
// NAME.rescue, or NAME.rescue-2, -3, ... when that name is taken, that never
// replaces any file. The name written; a GameError when none can be.
std::string keepRescueCopy(const std::string& name, const std::string& bytes);

// The exit status of an editor that a failure ended.
constexpr int editorFailed = 3;

// Runs the editor through run, which gives its exit status. When it ends by a
// signal (a status above 128) or with a failure, while changes are not saved,
// the rescue copy is kept, and said tells where (or why none could be). The
// status: run's, or editorFailed after a failure, which said names.
int editWithRescue(const Editor& editor, std::ostream& said, const std::function<int()>& run);

// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/rescue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "device/error.h"
#include "device/files.h"
#include "editor/editor.h"
#include "editor/screen_document.h"

namespace {

// Names tried before giving up: a folder holding this many rescues has
// something else wrong with it.
constexpr int rescueNames = 100;

// Writes the bytes into a file made afresh under the name; false when the
// name is taken. The file is on the disk before this returns.
bool writeNew(const std::string& name, const std::string& bytes) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw GameError{errnoToErrorNumber(errno)};
    }
    std::size_t done = 0;
    int failure = 0;
    while (done < bytes.size() && failure == 0) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && errno != EINTR)
            failure = errno;
    }
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
    if (failure != 0) {
        // Half a rescue would pass for the whole one.
        ::unlink(name.c_str());
        throw GameError{errnoToErrorNumber(failure)};
    }
    return true;
}

// Keeps the rescue copy and says where, or why there is none; never throws.
void rescue(const Editor& editor, std::ostream& said) {
    try {
        std::string kept = keepRescueCopy(editor.name(), screenBytes(editor.content()));
        said << "garvolk-screen edit: the changes not saved to " << editor.name() << " are kept in "
             << kept << "\n";
    } catch (const GameError& e) {
        said << "garvolk-screen edit: the changes not saved to " << editor.name()
             << " are lost: no copy can be written beside it: error " << e.number << " ("
             << errorMessage(e.number) << ")\n";
    }
}

}  // namespace

std::string keepRescueCopy(const std::string& name, const std::string& bytes) {
    for (int n = 1; n <= rescueNames; ++n) {
        std::string candidate = name + ".rescue" + (n == 1 ? "" : "-" + std::to_string(n));
        if (writeNew(candidate, bytes)) return candidate;
    }
    throw GameError{errnoToErrorNumber(EEXIST)};
}

int editWithRescue(const Editor& editor, std::ostream& said, const std::function<int()>& run) {
    try {
        int status = run();
        if (status > 128 && editor.modified()) rescue(editor, said);
        return status;
    } catch (const GameError& e) {
        said << "garvolk-screen edit: the editor cannot go on: error " << e.number << " ("
             << errorMessage(e.number) << ")\n";
    } catch (const std::exception& e) {
        said << "garvolk-screen edit: the editor cannot go on: " << e.what() << "\n";
    }
    if (editor.modified()) rescue(editor, said);
    return editorFailed;
}

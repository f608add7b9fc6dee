// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/error.h"

#include <exception>

// Turns the way a run ends into a ProgramOutcome. outcomeOf runs the game and maps what it throws
// to a status and a message, taking the words for a GameError from errorMessage. A number the
// switch does not list still gets a text, so the lookup never returns null.
const char* errorMessage(int number) {
    switch (number) {
        case error::illegalFunctionCall:
            return "Illegal function call";
        case error::overflow:
            return "Overflow";
        case error::outOfMemory:
            return "Out of memory";
        case error::outOfStringSpace:
            return "Out of string space";
        case error::badFileNameOrNumber:
            return "Bad file name or number";
        case error::fileNotFound:
            return "File not found";
        case error::deviceIoError:
            return "Device I/O error";
        case error::diskFull:
            return "Disk full";
        case error::inputPastEnd:
            return "Input past end of file";
        case error::badFileName:
            return "Bad file name";
        case error::tooManyFiles:
            return "Too many files";
        case error::deviceUnavailable:
            return "Device unavailable";
        case error::permissionDenied:
            return "Permission denied";
        case error::diskNotReady:
            return "Disk not ready";
        case error::diskMediaError:
            return "Disk-media error";
        case error::pathFileAccessError:
            return "Path/File access error";
        case error::pathNotFound:
            return "Path not found";
        default:
            return "Unprintable error";
    }
}

ProgramOutcome outcomeOf(const std::function<void()>& play) {
    try {
        play();
    } catch (const ProgramEnd& end) {
        return {end.status, end.message};
    } catch (const CannotStart& refused) {
        // A refused start has status 2, which keeps it apart from the 1 of an error during play.
        return {2, refused.message};
    } catch (const GameError& error) {
        // An overflow, number 6, ends with status 1 and the message "error 6: Overflow".
        return {1, "error " + std::to_string(error.number) + ": " + errorMessage(error.number)};
    } catch (const std::exception& failure) {
        // Last, so that a handler above for a type derived from std::exception would still be
        // reached.
        return {1, failure.what()};
    }
    return {};
}

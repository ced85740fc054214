#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "ExchangeFile.h"
#include "UserText.h"

// What the edit cycle of an external program needs from the window that owns the picture.
class TExternalEditHost {
public:
    virtual ~TExternalEditHost() = default;
    // Writes the piece (the selection, or the whole picture) to the exchange file in the format its
    // name's extension says (.bmp or .png).
    virtual void WritePiece(const std::string& path) = 0;
    // Reads the edited exchange file back into the picture. False when it could not be read: the
    // host has told the user, and the picture is as it was.
    virtual bool ReadPiece(const std::string& path) = 0;
    virtual void ShowError(const TUserText& text) = 0;
    // A question answered with yes (true) or no.
    virtual bool Ask(const TUserText& text) = 0;
    // Keeps the window painted and shows note, taking no other input, until ended() returns true;
    // ended is asked every few milliseconds. With stoppable the user may stop waiting earlier:
    // false then.
    virtual bool WaitUntil(const TUserText& note, bool stoppable, const std::function<bool()>& ended) = 0;
};

struct TExternalEditTimings {
    // A program that ends this soon without changing the file has likely handed it to a copy of
    // itself that was already running.
    std::chrono::milliseconds QuickExit{2000};
    // A changed file counts as saved once it has stayed unchanged this long.
    std::chrono::milliseconds Settle{500};
};

enum class TExternalEditResult {
    NotStarted,  // the program could not be started; the user was told why
    Unchanged,   // the file came back as it went out; nothing to read back
    Unreadable,  // the file came back damaged or deleted; the host told the user
    Applied,     // the edited piece is back in the picture
};

// The edit cycle: write the piece to a new exchange file of the format in tempDir, start program with
// the file's path as its one argument, wait for its end, read the file back when it changed, delete
// it. When the program ends quickly without touching the file, asks whether to wait for the file to
// change. Raises when the exchange file cannot be written; the file is deleted on every path.
TExternalEditResult RunExternalEdit(const std::string& program, const std::string& tempDir,
                                    TPictureFileKind format, TExternalEditHost& host,
                                    const TExternalEditTimings& timings = {});

// The note shown while the program runs.
TUserText ProgramRunningNote(const std::string& program);
// The note shown while waiting for the file to change.
TUserText FileChangeNote(const std::string& program);
// The message for a program that cannot be started, naming it and the reason (an errno value).
TUserText StartFailureText(const std::string& program, int errorNumber);

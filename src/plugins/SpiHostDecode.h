#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "Bitmap.h"

class TRunningProcess;
class TSpiHostReport;

// How a decode through the plug-in host program ended.
enum class TSpiHostOutcome {
    Running,
    Decoded,     // Bitmap() holds the picture
    NotDecoded,  // no plug-in accepted the file, or the one that did failed or handed what a check refused
    Crashed,     // the host ended without an answer: Culprit() crashed, aborted or exited
    Hung,        // the host gave no sign within the answer time; Culprit() was working
    Malformed,   // Culprit() handed over broken data, or the host's report was broken
    Stopped,     // Stop() ended it
    NotStarted,  // the host program (Culprit()) could not be started
    HostFailed,  // the host program (Culprit()) could not hand over the picture: HostError() tells why
};

// One decode of a picture file through the image plug-ins of a folder, run by the plug-in host program
// (tessard-spi-host) in a process of its own, so that no plug-in can take this program down. The
// process is started by the program's server (SpiHostLaunch.h), or as the program itself when no
// server answers. The host loads and calls the plug-ins as TSpiload does; the pixels come through
// shared memory and become the picture's own memory. The host is given answerTime for each plug-in
// call; then it is ended. Names that the bitmap reader takes (TSpiload::SelectPlugin) are read here
// without any plug-in.
class TSpiHostDecode {
public:
    // Starts the decode; the host program is given by its path.
    TSpiHostDecode(const std::string& hostProgram, const std::string& folder, const std::string& fileName,
                   std::chrono::milliseconds answerTime);
    // Ends the host if it still runs.
    ~TSpiHostDecode();
    TSpiHostDecode(const TSpiHostDecode&) = delete;
    TSpiHostDecode& operator=(const TSpiHostDecode&) = delete;

    // Takes what the host has reported so far, without blocking; true once the decode has ended.
    bool Poll();
    // Blocks until the decode ends, at most for the time given; true when it has ended.
    bool Wait(std::chrono::milliseconds longest);
    // Ends the decode now, unless it has ended.
    void Stop();

    TSpiHostOutcome Outcome() const { return outcome_; }
    // The file the failure names: the plug-in that was being loaded or called, else the host program.
    const std::string& Culprit() const { return culprit_; }
    // The system's reason (an errno value) once HostFailed.
    int HostError() const { return hostError_; }
    // The picture once Decoded, and its alpha plane (empty without one).
    TBitmap& Bitmap() { return bitmap_; }
    TBitmap& Alpha() { return alpha_; }

private:
    bool TakeRecords();
    void TakePicture(const uint8_t* payload, size_t length);
    void End(TSpiHostOutcome outcome);

    std::string hostProgram_;
    std::chrono::milliseconds answerTime_;
    std::chrono::steady_clock::time_point lastAnswer_;
    std::unique_ptr<TRunningProcess> host_;
    std::unique_ptr<TSpiHostReport> report_;
    int pixels_ = -1;  // the pixel file
    TSpiHostOutcome outcome_ = TSpiHostOutcome::Running;
    std::string culprit_;
    int hostError_ = 0;
    TBitmap bitmap_;
    TBitmap alpha_;
};

// The time the host is given for each plug-in call: 30 seconds, or the milliseconds that the
// environment variable TESSARD_SPI_HOST_ANSWER_MS names (for tests).
std::chrono::milliseconds SpiHostAnswerTime();

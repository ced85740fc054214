#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "SpiHostProtocol.h"

// One record of the plug-in host program's report; its payload stays valid until the report is read
// again.
struct TSpiHostRecord {
    spi_host::TRecordKind kind;
    const uint8_t* payload;
    size_t length;
};

// The reading end of the host program's report pipe, cut into records (SpiHostProtocol.h) as they
// arrive. Never blocks but in Await.
class TSpiHostReport {
public:
    // Takes over the pipe's reading end and closes it when it goes.
    explicit TSpiHostReport(int pipe);
    ~TSpiHostReport();
    TSpiHostReport(const TSpiHostReport&) = delete;
    TSpiHostReport& operator=(const TSpiHostReport&) = delete;

    // Waits until the pipe has something to read or has ended, at most for the time given; false when
    // the time passed first.
    bool Await(std::chrono::milliseconds longest) const;
    // Reads what the pipe holds now, a bounded amount at a time; true when anything came.
    bool Read();
    // The next whole record that has come, if any.
    std::optional<TSpiHostRecord> Next();
    // The host closed its end: nothing more will come.
    bool Ended() const { return ended_; }
    // A record's head claimed more than any record holds: nothing from there on can be read.
    bool Broken() const { return broken_; }

private:
    int pipe_;
    std::vector<uint8_t> received_;
    size_t used_ = 0;  // bytes of received_ already handed out as records
    bool ended_ = false;
    bool broken_ = false;
};

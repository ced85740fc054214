/*
 * Each Settled call compares the file's current stamp with the last one seen and restarts the
 * quiet timer on any change.
 */
#include "FileSettleWatch.h"

TFileSettleWatch::TFileSettleWatch(std::string path, const TFileStamp& start, TClock::duration settle)
    : path_(std::move(path)), start_(start), settle_(settle), last_(start), lastChange_(TClock::now()) {}

bool TFileSettleWatch::Settled() {
    const TFileStamp now = FileStampOf(path_);
    if (now != last_) {
        last_ = now;
        lastChange_ = TClock::now();
        return false;
    }
    // A missing file, or one back at its start stamp, does not count as settled.
    return now.Exists && now != start_ && TClock::now() - lastChange_ >= settle_;
}

#include "FastInflate.h"

#include <new>

#ifdef TESSARD_HAVE_ISAL
#include <isa-l/igzip_lib.h>

namespace {

class TIsalInflate final : public TFastInflate {
public:
    TIsalInflate() { Reset(); }

    void Reset() override {
        isal_inflate_init(&state_);
        state_.crc_flag = ISAL_DEFLATE;
    }

    TResult Inflate(z_stream& stream) override {
        state_.next_in = stream.next_in;
        state_.avail_in = stream.avail_in;
        state_.next_out = stream.next_out;
        state_.avail_out = stream.avail_out;
        const int result = isal_inflate(&state_);
        stream.next_in = state_.next_in;
        stream.avail_in = state_.avail_in;
        stream.next_out = state_.next_out;
        stream.avail_out = state_.avail_out;
        if (result < 0) {
            return TResult::Failed;
        }
        return state_.block_state == ISAL_BLOCK_FINISH ? TResult::Ended : TResult::Going;
    }

private:
    inflate_state state_{};
};

}  // namespace

std::unique_ptr<TFastInflate> TFastInflate::Create() {
    return std::unique_ptr<TFastInflate>(new (std::nothrow) TIsalInflate());
}

bool TFastInflate::Built() { return true; }

#else

std::unique_ptr<TFastInflate> TFastInflate::Create() { return nullptr; }

bool TFastInflate::Built() { return false; }

#endif

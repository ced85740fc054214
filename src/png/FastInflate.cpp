#include "FastInflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#ifdef TESSARD_HAVE_ISAL
#include <isa-l/igzip_lib.h>

#include "DeflateBlockHeader.h"

namespace {

// ISA-L takes some Huffman tables that zlib refuses (incomplete ones), and decodes a block with them
// as long as its data uses no missing code. So every block header is judged by zlib's rules before
// ISA-L reads it, and to stop at the next header ISA-L is told that each block is the last; after
// the block the stream goes on as ISA-L itself would continue it.
class TIsalInflate final : public TFastInflate {
public:
    TIsalInflate() { Reset(); }

    void Reset() override {
        isal_inflate_init(&state_);
        state_.crc_flag = ISAL_DEFLATE;
        atHeader_ = true;
        lastBlock_ = false;
        readingHeader_ = false;
        headerBytes_ = 0;
        pendingSize_ = 0;
    }

    TResult Inflate(z_stream& stream) override {
        for (;;) {
            if (atHeader_) {
                switch (StartBlock(stream)) {
                    case TStart::Waiting:
                        return TResult::Going;
                    case TStart::Refused:
                        return TResult::Failed;
                    case TStart::Started:
                        break;
                }
            }
            // Bytes of a header kept from earlier input go first; while ISA-L reads a header, it gets
            // no more than the header's bytes.
            const bool fromPending = pendingSize_ > 0;
            const uint32_t given = fromPending      ? pendingSize_
                                   : readingHeader_ ? std::min(stream.avail_in, headerBytes_)
                                                    : stream.avail_in;
            state_.next_in = fromPending ? pending_.data() : stream.next_in;
            state_.avail_in = given;
            state_.next_out = stream.next_out;
            state_.avail_out = stream.avail_out;
            const int result = isal_inflate(&state_);
            const uint32_t taken = given - state_.avail_in;
            if (fromPending) {
                std::memmove(pending_.data(), pending_.data() + taken, pendingSize_ - taken);
                pendingSize_ -= taken;
            } else {
                stream.next_in += taken;
                stream.avail_in -= taken;
                headerBytes_ -= readingHeader_ ? taken : 0;
            }
            const uint32_t produced = stream.avail_out - state_.avail_out;
            stream.next_out = state_.next_out;
            stream.avail_out = state_.avail_out;
            if (result < 0) {
                return TResult::Failed;
            }
            const bool wasReadingHeader = readingHeader_;
            if (readingHeader_ && !HeaderRead()) {
                return TResult::Failed;
            }
            if (state_.block_state == ISAL_BLOCK_FINISH) {
                if (lastBlock_) {
                    return TResult::Ended;
                }
                ContinueAfterBlock(produced);
                continue;
            }
            // On with the rest of the input once the part given alone is used up.
            const bool partGiven = fromPending ? pendingSize_ == 0 : wasReadingHeader && !readingHeader_;
            if (atHeader_ || (partGiven && stream.avail_in > 0 && stream.avail_out > 0)) {
                continue;
            }
            return TResult::Going;
        }
    }

    bool OutputWaiting() const override { return state_.tmp_out_processed < state_.tmp_out_valid; }

private:
    enum class TStart { Waiting, Refused, Started };

    // A header may take this many bytes, with the bits ISA-L holds ahead in front of them.
    static constexpr size_t kPendingCapacity = 512;
    static constexpr int32_t kHistory = ISAL_DEF_HIST_SIZE;

    TStart StartBlock(z_stream& stream) {
        // ISA-L keeps no bytes of its own here but those of its bit buffer.
        if (state_.read_in_length < 0 || state_.tmp_in_size != 0) {
            return TStart::Refused;
        }
        const TDeflateBits bits{state_.read_in, state_.read_in_length, pending_.data(),
                                pendingSize_,   stream.next_in,        stream.avail_in};
        const TDeflateBlockHeader header = ReadDeflateBlockHeader(bits);
        switch (header.Verdict) {
            case TDeflateBlockHeader::TVerdict::Incomplete:
                if (pendingSize_ + stream.avail_in > kPendingCapacity) {
                    return TStart::Refused;
                }
                std::memcpy(pending_.data() + pendingSize_, stream.next_in, stream.avail_in);
                pendingSize_ += stream.avail_in;
                stream.next_in += stream.avail_in;
                stream.avail_in = 0;
                return TStart::Waiting;
            case TDeflateBlockHeader::TVerdict::Refused:
                return TStart::Refused;
            case TDeflateBlockHeader::TVerdict::Accepted:
                break;
        }
        atHeader_ = false;
        lastBlock_ = header.Final;
        if (lastBlock_) {
            return TStart::Started;
        }
        constexpr int kByteBits = 8;
        const int streamBits = std::max(header.Bits - state_.read_in_length, 0);
        const uint32_t bytes = uint32_t((streamBits + kByteBits - 1) / kByteBits);
        // ISA-L builds slower tables for a last block with no more than 4 KiB of input behind its
        // header; with more, the header may say the block is the last.
        constexpr uint32_t kSmallLastBlockInput = 4096;
        const bool plenty = pendingSize_ == 0 && stream.avail_in > bytes + kSmallLastBlockInput;
        if (!header.Dynamic || plenty) {
            MarkLast(stream);
            return TStart::Started;
        }
        // Else ISA-L reads the header as not the last, and is told after it that the block is.
        headerBytes_ = bytes > pendingSize_ ? bytes - pendingSize_ : 0;
        readingHeader_ = true;
        return TStart::Started;
    }

    // After a call while ISA-L read a dynamic block's header; false when it did not read the header
    // from all of its bytes.
    bool HeaderRead() {
        if (state_.block_state == ISAL_BLOCK_CODED) {
            // A fixed block may have started in the header's last byte behind a block that ended
            // there; it ends the stream when ISA-L read it so.
            readingHeader_ = false;
            if (state_.bfinal != 0) {
                lastBlock_ = true;
            } else {
                state_.bfinal = 1;
            }
        } else if (pendingSize_ == 0 && headerBytes_ == 0 &&
                   (state_.block_state == ISAL_BLOCK_NEW_HDR || state_.block_state == ISAL_BLOCK_HDR)) {
            // The block ended in its header's last byte; ISA-L waits at the next header.
            readingHeader_ = false;
            atHeader_ = true;
        }
        return !readingHeader_ || pendingSize_ > 0 || headerBytes_ > 0;
    }

    // Sets the header's first bit, the one that ends the stream after the block.
    void MarkLast(z_stream& stream) {
        if (state_.read_in_length > 0) {
            state_.read_in |= 1;
        } else if (pendingSize_ > 0) {
            pending_[0] |= 1;
        } else {
            state_.read_in = uint64_t(*stream.next_in | 1);
            state_.read_in_length = 8;
            ++stream.next_in;
            --stream.avail_in;
        }
    }

    // What ISA-L does after any call that leaves its stream open: the last 32 KiB of output stay in
    // its buffer for the matches of later blocks. produced: the bytes the finishing call delivered.
    void ContinueAfterBlock(uint32_t produced) {
        uint8_t* const history = state_.tmp_out_buffer;
        if (state_.tmp_out_valid == state_.tmp_out_processed && produced >= uint32_t(kHistory)) {
            std::memcpy(history, state_.next_out - kHistory, size_t(kHistory));
            state_.tmp_out_valid = state_.tmp_out_processed = kHistory;
        } else if (state_.tmp_out_processed >= kHistory) {
            const int32_t shift = std::min(state_.tmp_out_valid - kHistory, state_.tmp_out_processed);
            std::memmove(history, history + shift, size_t(state_.tmp_out_valid - shift));
            state_.tmp_out_valid -= shift;
            state_.tmp_out_processed -= shift;
        }
        state_.block_state = ISAL_BLOCK_NEW_HDR;
        state_.bfinal = 0;
        atHeader_ = true;
    }

    inflate_state state_{};
    // At the start of a block whose header is not yet judged.
    bool atHeader_ = true;
    // The block being decoded is the stream's last.
    bool lastBlock_ = false;
    // ISA-L is reading a dynamic block's header, and then headerBytes_ more bytes of the input.
    bool readingHeader_ = false;
    uint32_t headerBytes_ = 0;
    std::array<uint8_t, kPendingCapacity> pending_{};
    uint32_t pendingSize_ = 0;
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

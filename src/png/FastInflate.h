#pragma once

#include <zlib.h>

#include <memory>

// A faster inflater than zlib's for raw deflate data (the zlib wrapper is read by the caller), run on
// the input and output of a z_stream. It is ISA-L's when the build found it; without it Create gives
// nothing and callers inflate through zlib alone. It does not check the Adler-32 behind the data.
// It fails at every block header that zlib refuses, so that whatever it decodes zlib decodes alike.
class TFastInflate {
public:
    enum class TResult { Going, Ended, Failed };

    // Null when the build has no fast inflater or its state cannot be allocated.
    static std::unique_ptr<TFastInflate> Create();
    static bool Built();

    virtual ~TFastInflate() = default;
    // Back to the start of a deflate stream.
    virtual void Reset() = 0;
    // Inflates from stream.next_in/avail_in into stream.next_out/avail_out and advances them.
    // Failed: the data is not valid deflate data; Ended: the last block is complete.
    virtual TResult Inflate(z_stream& stream) = 0;
    // Output already inflated that the next Inflate delivers without more input.
    virtual bool OutputWaiting() const = 0;
};

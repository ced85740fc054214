#pragma once

#include <functional>

class TStream;

// Properties inside a component stream of our own: each one is a block of a 32-bit little-endian
// byte count followed by that many bytes. The block's contents are its owner's business.
void WriteBinaryProperty(TStream& stream, const std::function<void(TStream&)>& writeData);

// Reads one block and hands its bytes to readData as a stream of their own; an empty block does not
// call readData. A count that runs past the end of stream raises EStreamError before anything is
// allocated.
void ReadBinaryProperty(TStream& stream, const std::function<void(TStream&)>& readData);

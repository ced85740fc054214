#include "MemoryStream.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "FileStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    const int64_t available = Size() - position_;
    const int64_t n = std::min(count, available);
    if (n <= 0) {
        return 0;
    }
    std::memcpy(buffer, data_.data() + position_, size_t(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0) {
        return 0;
    }
    if (count > std::numeric_limits<int64_t>::max() - position_) {
        throw EStreamError("Memory stream write error: size overflow");
    }
    const int64_t end = position_ + count;
    if (end > Size()) {
        SetSize(end);
    }
    std::memcpy(data_.data() + position_, buffer, size_t(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = position_; break;
    case TSeekOrigin::soEnd: base = Size(); break;
    }
    int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) {
        throw EStreamError("Memory stream seek error: position before the start of the stream");
    }
    position_ = target;
    return position_;
}

void TMemoryStream::SetSize(int64_t size)
{
    if (size < 0) {
        throw EStreamError("Memory stream error: negative size " + std::to_string(size));
    }
    data_.resize(size_t(size));
    position_ = std::min(position_, size);
}

void TMemoryStream::Clear()
{
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path)
{
    TFileStream file(path, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& path)
{
    WriteFileAtomically(path, [this](TStream& out) { out.WriteBuffer(data_.data(), Size()); });
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    const int64_t size = source.Size();
    std::vector<uint8_t> loaded(size_t(std::max<int64_t>(size, 0)));
    source.ReadBuffer(loaded.data(), size);
    data_ = std::move(loaded);
    position_ = 0;
}

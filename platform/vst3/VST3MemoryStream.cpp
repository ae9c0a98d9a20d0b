/*
 * Keeps a stream's bytes in one vector with one cursor that reads and writes share, and hands it
 * out as IBStream. Reads stop at the last byte, while writes overwrite or grow the vector, and
 * both move the cursor. After a writer has filled the stream the cursor stands behind its data, so
 * a reader must seek to 0 first. Positions stay within 0 and the largest int32, which seek and
 * write enforce.
 */
#include "platform/vst3/VST3MemoryStream.h"

#include <limits>
#include <new>

namespace Orvel::Platform::VST3
{

CVST3MemoryStream::CVST3MemoryStream(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes != nullptr)
        m_bytes.assign(bytes, bytes + size);
}

tresult CVST3MemoryStream::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (SameIID(iid, FUnknown::iid.bytes) || SameIID(iid, IBStream::iid.bytes))
    {
        addRef();
        *obj = static_cast<IBStream*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CVST3MemoryStream::release()
{
    const uint32 left = m_refs.Release();
    if (left == 0)
        delete this;
    return left;
}

tresult CVST3MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead != nullptr)
        *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    const int64 size = static_cast<int64>(m_bytes.size());
    // The cursor may stand past the end after a seek; then nothing is available and the read
    // succeeds with 0 bytes. With 10 bytes held and the cursor at 8, a read of 4 returns 2.
    const int64 available = m_cursor < size ? size - m_cursor : 0;
    const int32 count = static_cast<int32>(available < numBytes ? available : numBytes);
    if (count > 0)
        std::memcpy(buffer, m_bytes.data() + m_cursor, static_cast<size_t>(count));
    m_cursor += count;
    if (numBytesRead != nullptr)
        *numBytesRead = count;
    return kResultOk;
}

tresult CVST3MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    const int64 end = m_cursor + numBytes;
    if (end > std::numeric_limits<int32>::max())
        return kOutOfMemory;
    try
    {
        // Growing comes before the copy and the cursor move, so a failed allocation leaves content
        // and cursor as they were.
        if (static_cast<size_t>(end) > m_bytes.size())
            m_bytes.resize(static_cast<size_t>(end), 0);
    }
    catch (const std::bad_alloc&)
    {
        return kOutOfMemory;
    }
    if (numBytes > 0)
        std::memcpy(m_bytes.data() + m_cursor, buffer, static_cast<size_t>(numBytes));
    m_cursor = end;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult CVST3MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    switch (mode)
    {
    case kIBSeekSet:
        break;
    case kIBSeekCur:
        base = m_cursor;
        break;
    case kIBSeekEnd:
        base = static_cast<int64>(m_bytes.size());
        break;
    default:
        return kInvalidArgument;
    }
    // The limits are compared without forming base + pos, which could overflow for an extreme pos.
    // From the end of 10 bytes, -4 leads to 6 and -11 is refused.
    if (pos < -base || pos > std::numeric_limits<int32>::max() - base)
        return kInvalidArgument;
    m_cursor = base + pos;
    if (result != nullptr)
        *result = m_cursor;
    return kResultOk;
}

tresult CVST3MemoryStream::tell(int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = m_cursor;
    return kResultOk;
}

} // namespace Orvel::Platform::VST3

#pragma once

// A growable byte stream in memory (IBStream): the host hands it to getState
// and setState of components and controllers.

#include "platform/vst3/VST3Base.h"

#include <vector>

namespace Orvel::Platform::VST3
{

class CVST3MemoryStream final : public IBStream
{
public:
    // Made with one reference (the maker's); deleted by the last release.
    CVST3MemoryStream() = default;
    // A copy of `size` bytes, the cursor at 0.
    CVST3MemoryStream(const void* data, size_t size);

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_refs.AddRef(); }
    uint32 release() override;

    // Reads at most numBytes from the cursor; fewer at the end (kResultOk).
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    // Writes at the cursor; past the end the gap is filled with zeros.
    // kOutOfMemory when the stream would pass 2 GB or memory runs out.
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    // kInvalidArgument for an unknown mode or a position before 0.
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;

    const unsigned char* GetData() const { return m_bytes.data(); }
    size_t GetSize() const { return m_bytes.size(); }

private:
    ~CVST3MemoryStream() = default;

    CVST3RefCount m_refs;
    std::vector<unsigned char> m_bytes;
    int64 m_cursor = 0;
};

} // namespace Orvel::Platform::VST3

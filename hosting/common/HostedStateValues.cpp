/*
 * Copies one named value between streams by reading it into a local of the matching type and
 * writing that out under the same name. A failed read ends the copy before anything is written.
 */
#include "hosting/common/HostedStateValues.h"

#include <memory>

namespace Orvel::Audio::Hosting
{

namespace
{

// Frees a buffer as the char array it is treated as, since a void pointer cannot be deleted
// directly.
struct SHostedStateArrayDeleter
{
    void operator()(void* p) const { delete[] static_cast<char*>(p); }
};

} // namespace

bool CopyHostedStateValue(const Serialization::IReadDataStream& from, Serialization::IWriteDataStream& to,
                          const char* name, EHostedStateKind kind)
{
    switch (kind)
    {
    case EHostedStateKind::Int:
    {
        int value = 0;
        return from.ReadInt(name, value) && to.WriteInt(name, value);
    }
    case EHostedStateKind::Bool:
    {
        bool value = false;
        return from.ReadBool(name, value) && to.WriteBool(name, value);
    }
    case EHostedStateKind::Double:
    {
        double value = 0.0;
        return from.ReadDouble(name, value) && to.WriteDouble(name, value);
    }
    case EHostedStateKind::Data:
    {
        void* data = nullptr;
        std::size_t size = 0;
        if (!from.ReadData(name, data, size))
            return false;
        // Owned from here on, so the buffer is freed whether the write succeeds or fails.
        std::unique_ptr<void, SHostedStateArrayDeleter> owned(data);
        return to.WriteData(name, data, size);
    }
    case EHostedStateKind::String:
    {
        char* text = nullptr;
        if (!from.ReadString(name, text))
            return false;
        std::unique_ptr<void, SHostedStateArrayDeleter> owned(text);
        return to.WriteString(name, text);
    }
    }
    // Reached only by a value outside the enumeration.
    return false;
}


} // namespace Orvel::Audio::Hosting

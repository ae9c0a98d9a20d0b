#pragma once

// A clipboard seen as a set of named formats, each holding a block of bytes: the
// desktop clipboard (gui/win32), or the data of a drag. Kept at the bottom so that
// serialisation can copy objects through it without knowing any window.

#include "core/base/Collections.h"

namespace Orvel::Core
{

// Bytes handed out by a clipboard object; the caller deletes it.
class IConstBuffer
{
public:
    virtual const void* GetData() const = 0;
    // May be larger than what was put (a system block's size).
    virtual int GetSize() const = 0;
    virtual ~IConstBuffer() = default;
};

} // namespace Orvel::Core

namespace Orvel::System
{

// A store of data by format (type) name.
class IClipboard
{
public:
    virtual bool Clear() = 0;
    // Adds one format without emptying the others; false for null data, size <= 0 or
    // a null name.
    virtual bool SetData(const void* data, int size, const char* type) = 0;
    virtual bool HasData(const char* type) = 0;
    // Moves whenever the content changes (also by another program).
    virtual int GetSequenceNumber() = 0;
    // A new buffer the caller deletes, or null when there is no data of that type.
    virtual Core::IConstBuffer* GetData(const char* type) = 0;
    // A new iterator over the type names held; the caller deletes it, null when the
    // clipboard cannot be read.
    virtual Core::IConstValueIterator<const char*>* CreateTypesIterator() = 0;
    virtual ~IClipboard() = default;
};

} // namespace Orvel::System

#pragma once

// The reference-counted holder of a GDI handle that bitmaps, fonts and cursors share:
// many objects may refer to one bitmap's pixels or one font, and the handle is
// deleted when the last of them lets go.

#include "core/threads/EventProvider.h"
#include "platform/wingdi/wingdi.h"

#include <atomic>

namespace Orvel::Graphics
{

struct CSharedGDIHandle
{
    // Owned (1: the handle is deleted with the record), count 1.
    explicit CSharedGDIHandle(WinGdi::HGDIOBJ object) : handle(object) {}
    CSharedGDIHandle(const CSharedGDIHandle&) = delete;
    CSharedGDIHandle& operator=(const CSharedGDIHandle&) = delete;

    std::atomic<int> owned{1};
    Core::CEventProvider shareEvent; // fired on the sharing thread after each share
    WinGdi::HGDIOBJ handle = nullptr;
    std::atomic<int> shareCount{1};
};

// A new holder (owned, count 1) for the handle, which may be null.
CSharedGDIHandle* NewSharedGDIHandle(WinGdi::HGDIOBJ handle);
// Count + 1 and the share event; returns the holder. Null stays null.
CSharedGDIHandle* ShareSharedGDIHandle(CSharedGDIHandle* holder);
// Count - 1; the last release deletes an owned non-null handle and the holder.
// Safe from any thread. Null is ignored.
void ReleaseSharedGDIHandle(CSharedGDIHandle* holder);

} // namespace Orvel::Graphics

/*
 * Counts the users of one GDI handle and frees holder and handle with the last.
 */
#include "graphics/surface/SharedGDIHandle.h"

namespace Orvel::Graphics
{

CSharedGDIHandle* NewSharedGDIHandle(WinGdi::HGDIOBJ handle)
{
    return new CSharedGDIHandle(handle);
}

CSharedGDIHandle* ShareSharedGDIHandle(CSharedGDIHandle* holder)
{
    if (holder == nullptr)
        return nullptr;
    holder->shareCount.fetch_add(1, std::memory_order_relaxed);
    holder->shareEvent.Notify();
    return holder;
}

void ReleaseSharedGDIHandle(CSharedGDIHandle* holder)
{
    if (holder == nullptr)
        return;
    // fetch_sub returns the count before the decrement, so 1 means the last user; acquire-release
    // ordering makes other threads' earlier writes visible before the deletion.
    if (holder->shareCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (holder->handle != nullptr && holder->owned.load() != 0)
        WinGdi::DeleteObject(holder->handle);
    delete holder;
}

} // namespace Orvel::Graphics

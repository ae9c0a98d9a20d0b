/*
 * Wraps a cursor handle in a shared holder: cloning shares the holder instead of duplicating the
 * cursor, and destruction or a new handle gives up this object's share.
 */
#include "graphics/surface/Cursor.h"

#include "graphics/surface/SharedGDIHandle.h"

namespace Orvel::GUI
{
using Graphics::NewSharedGDIHandle;
using Graphics::ReleaseSharedGDIHandle;
using Graphics::ShareSharedGDIHandle;

CCursor::CCursor(WinGdi::HCURSOR cursor) : m_holder(NewSharedGDIHandle(cursor)) {}
CCursor::CCursor(WinGdi::HCURSOR cursor, bool owned) : m_holder(NewSharedGDIHandle(cursor))
{
    // Ownership is stored in the holder, so clones sharing it see the same setting.
    m_holder->owned.store(owned ? 1 : 0);
}
CCursor::CCursor(Graphics::CSharedGDIHandle* shared, SShare) : m_holder(ShareSharedGDIHandle(shared)) {}
CCursor::~CCursor()
{
    ReleaseSharedGDIHandle(m_holder);
}

void CCursor::SetHandle(WinGdi::HCURSOR cursor)
{
    ReleaseSharedGDIHandle(m_holder);
    // Replaces the holder instead of changing its handle, so earlier clones keep the old cursor.
    m_holder = NewSharedGDIHandle(cursor);
}

WinGdi::HCURSOR CCursor::GetHandle() const
{
    return m_holder != nullptr ? static_cast<WinGdi::HCURSOR>(m_holder->handle) : nullptr;
}

WinGdi::HCURSOR CCursor::GetHandle()
{
    return static_cast<const CCursor&>(*this).GetHandle();
}

ICursor* CCursor::Clone() const
{
    // With no holder to share, the clone is built from a null handle.
    if (m_holder == nullptr)
        return new CCursor(static_cast<WinGdi::HCURSOR>(nullptr));
    return new CCursor(m_holder, SShare{});
}

ICursor* CCursor::Clone()
{
    return static_cast<const CCursor&>(*this).Clone();
}

} // namespace Orvel::GUI

#pragma once

// The mouse cursor object: a cursor handle in the same shared holder that bitmaps and
// fonts use, so clones share one cursor and the last of them deletes it.

#include "platform/wingdi/wingdi.h"

namespace Orvel::Graphics
{
struct CSharedGDIHandle;
}

namespace Orvel::GUI
{

class ICursor
{
public:
    virtual WinGdi::HCURSOR GetHandle() const = 0;
    virtual WinGdi::HCURSOR GetHandle() = 0;
    // A new cursor sharing this one's handle, owned by the caller.
    virtual ICursor* Clone() const = 0;
    virtual ICursor* Clone() = 0;
    virtual ~ICursor() = default;
};

class CCursor : public virtual ICursor
{
public:
    // Takes ownership of the cursor (null allowed).
    explicit CCursor(WinGdi::HCURSOR cursor);
    // owned false: the cursor belongs to somebody else (the system's standard
    // cursors) and outlives every holder.
    CCursor(WinGdi::HCURSOR cursor, bool owned);
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;
    ~CCursor() override;

    // Releases the current holder and owns the new cursor.
    virtual void SetHandle(WinGdi::HCURSOR cursor);

    WinGdi::HCURSOR GetHandle() const override;
    WinGdi::HCURSOR GetHandle() override;
    ICursor* Clone() const override;
    ICursor* Clone() override;

private:
    struct SShare
    {
    };
    CCursor(Graphics::CSharedGDIHandle* shared, SShare);

    Graphics::CSharedGDIHandle* m_holder;
};

} // namespace Orvel::GUI

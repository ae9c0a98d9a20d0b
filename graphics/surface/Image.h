#pragma once

// Image views: a bitmap handle with its size and depth, nothing more. A shared image
// holds one reference of the handle's shared record, as bitmaps do, so that views and
// bitmaps of one handle keep it alive together; the last one to go deletes it.

#include "graphics/surface/SharedGDIHandle.h"

#include "core/base/Geometry.h"
#include "platform/wingdi/wingdi.h"

namespace Orvel::Graphics
{

class IImage
{
public:
    virtual WinGdi::HBITMAP GetHandle() const = 0;
    virtual WinGdi::HBITMAP GetHandle() = 0;
    // Both from the handle; (0, 0) and 0 without one.
    virtual Core::C2DSize GetSize() const = 0;
    virtual int GetBitsPerPixel() const = 0;
    virtual ~IImage() = default;
};

class ISharedImage : public virtual IImage
{
public:
    // A new view on the same record, owned by the caller.
    virtual ISharedImage* Share() const = 0;
    virtual ISharedImage* Share() = 0;
    virtual int GetShareCount() const = 0;
};

class CImage : public virtual IImage
{
public:
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage() override;

    WinGdi::HBITMAP GetHandle() const override;
    WinGdi::HBITMAP GetHandle() override;
    Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;

protected:
    // Takes the record's reference as given (see CSharedImage for the counting).
    explicit CImage(CSharedGDIHandle* record) : m_record(record) {}

    CSharedGDIHandle* m_record;
};

class CSharedImage : public CImage, public virtual ISharedImage
{
public:
    // A new record (count 1) that owns the handle (may be null).
    explicit CSharedImage(WinGdi::HBITMAP bitmap);
    // One more reference of the record (count + 1, then its share event); null gives
    // a view of no handle.
    explicit CSharedImage(CSharedGDIHandle* record);

    ISharedImage* Share() const override;
    ISharedImage* Share() override;
    int GetShareCount() const override;
};

} // namespace Orvel::Graphics

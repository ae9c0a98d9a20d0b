#pragma once

// The cache of skin images. Images named by file path are loaded once and kept
// per (path, display scale); callers get shared references of their own, which
// stay valid after the cache drops its entry. Four kinds of bitmap are served:
// the image, a 1-bit monochrome copy, an 8-bit alpha mask, and the image with its
// opacity from a separate mask file. Other scales of a raster image are derived
// from its scale-1 entry; SVG documents are parsed once and rasterised per scale.
//
// CGraphicResourcesManager loads from files. CGraphicResourcesManagerProxy is a
// cache of one client (a skin) in front of another manager: purging it releases
// exactly what that client used, and lets the manager behind it drop the rest.
//
// A load that fails is remembered as an empty entry: the file is not read again
// until Purge(true). SVG documents that do not parse are not remembered. Every
// operation holds the manager's recursive lock; a proxy's lock is taken before
// that of the manager behind it.

#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "core/objects/MessageLog.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/resources/ImageResources.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Orvel::Graphics
{

class IGraphicResourcesManager : public virtual Core::ILock
{
public:
    // Each result is new and owned by the caller; null when not available.
    virtual ISharedBitmap* GetMonochromeBitmap(const char* path, double scale) = 0;
    // Null when the image has no transparency.
    virtual ISharedBitmap* GetAlphaMaskBitmap(const char* path, double scale) = 0;
    // *hasAlpha (may be null): whether any pixel is not fully opaque.
    virtual ISharedBitmap* GetBitmap(const char* path, double scale, bool* hasAlpha) = 0;
    virtual ISharedBitmap* GetMaskedBitmap(const char* path, const char* maskPath, double scale,
                                           bool* hasAlpha) = 0;
    virtual ISharedImageResource* CreateMonochromeResource(const char* path, double scale) = 0;
    virtual ISharedImageResource* CreateAlphaMaskResource(const char* path, double scale) = 0;
    virtual ISharedImageResource* CreateImageResource(const char* path, double scale) = 0;
    virtual ISharedImageResource* CreateMaskedImageResource(const char* path, const char* maskPath,
                                                            double scale) = 0;
    // Only what the cache holds or derives from its scale-1 entry (an SVG file is
    // rasterised from its parsed document); no raster file is read.
    virtual ISharedBitmap* GetCachedBitmap(const char* path, double scale, bool maskTable) = 0;
    // All entries, or only those nobody else holds (failed loads stay).
    virtual void Purge(bool all) = 0;
    // Purge(false) when the cached bitmaps take more bytes than the limit.
    virtual void PurgeIfOverLimit() = 0;
    virtual void SetMemoryLimit(std::int64_t bytes) = 0;
};

struct SGraphicCacheKey
{
    std::string path;
    double scale = 1.0;

    bool operator==(const SGraphicCacheKey& other) const
    {
        return scale == other.scale && path == other.path;
    }
};

struct SGraphicCacheKeyHash
{
    std::size_t operator()(const SGraphicCacheKey& key) const;
};

class CGraphicResourcesManagerBase : public IGraphicResourcesManager
{
public:
    CGraphicResourcesManagerBase() = default;
    ~CGraphicResourcesManagerBase() override;
    CGraphicResourcesManagerBase(const CGraphicResourcesManagerBase&) = delete;
    CGraphicResourcesManagerBase& operator=(const CGraphicResourcesManagerBase&) = delete;

    // Where load failures are reported; null (the default) reports nothing.
    void SetMessageLog(Core::IMessageLog* log) { m_log = log; }

    void Lock() override { m_lock.Lock(); }
    void Unlock() override { m_lock.Unlock(); }

    ISharedBitmap* GetMonochromeBitmap(const char* path, double scale) override;
    ISharedBitmap* GetAlphaMaskBitmap(const char* path, double scale) override;
    ISharedBitmap* GetBitmap(const char* path, double scale, bool* hasAlpha) override;
    ISharedBitmap* GetMaskedBitmap(const char* path, const char* maskPath, double scale,
                                   bool* hasAlpha) override;
    ISharedImageResource* CreateMonochromeResource(const char* path, double scale) override;
    ISharedImageResource* CreateAlphaMaskResource(const char* path, double scale) override;
    ISharedImageResource* CreateImageResource(const char* path, double scale) override;
    ISharedImageResource* CreateMaskedImageResource(const char* path, const char* maskPath,
                                                    double scale) override;
    ISharedBitmap* GetCachedBitmap(const char* path, double scale, bool maskTable) override;
    void Purge(bool all) override;
    void PurgeIfOverLimit() override;
    void SetMemoryLimit(std::int64_t bytes) override;

    // Bytes of the bitmaps in the image and mask tables.
    std::int64_t GetCachedBytes();

protected:
    struct SLoaded
    {
        ISharedBitmap* bitmap = nullptr;
        bool hasAlpha = false;
    };

    virtual ISharedBitmap* LoadMonochromeBitmap(const SGraphicCacheKey& key) = 0;
    virtual ISharedBitmap* LoadAlphaMaskBitmap(const SGraphicCacheKey& key) = 0;
    virtual SLoaded LoadBitmap(const SGraphicCacheKey& key) = 0;
    virtual ISharedBitmap* LoadMaskedBitmap(const char* path, const char* maskPath, bool* maskMissing,
                                            double scale, bool* hasAlpha) = 0;
    virtual IConstSVGImage* LoadSVGDocument(const char* path);
    virtual ISharedBitmap* FindOrDeriveBitmap(const char* path, double scale, bool maskTable) = 0;

    // The parsed document of an SVG file, one reference for the caller; null when
    // it does not parse (nothing kept, the next call parses again).
    ISVGDocumentHolder* GetSVGDocument(const char* path);
    // The table's bitmap for the key: whether there is an entry, and a new reference
    // to its bitmap (null for an empty entry).
    bool FindMask(const SGraphicCacheKey& key, ISharedBitmap** bitmap);
    bool FindBitmap(const SGraphicCacheKey& key, ISharedBitmap** bitmap, bool* hasAlpha);
    // Keeps a reference of its own to the bitmap (null for a failed load).
    void StoreMask(const SGraphicCacheKey& key, ISharedBitmap* bitmap);
    void StoreBitmap(const SGraphicCacheKey& key, ISharedBitmap* bitmap, bool hasAlpha);
    void LogFailure(const char* what, const char* path);

    Core::IMessageLog* m_log = nullptr;

private:
    struct SBitmapEntry
    {
        ISharedBitmap* bitmap = nullptr;
        bool hasAlpha = false;
    };

    System::CCriticalSection m_lock;
    std::unordered_map<SGraphicCacheKey, ISharedBitmap*, SGraphicCacheKeyHash> m_masks;
    std::unordered_map<SGraphicCacheKey, SBitmapEntry, SGraphicCacheKeyHash> m_bitmaps;
    std::unordered_map<std::string, ISVGDocumentHolder*> m_documents;
    std::int64_t m_bitmapBytes = 0;
    std::int64_t m_maskBytes = 0;
    std::int64_t m_memoryLimit = 0;
};

class CGraphicResourcesManager final : public CGraphicResourcesManagerBase
{
protected:
    ISharedBitmap* LoadMonochromeBitmap(const SGraphicCacheKey& key) override;
    ISharedBitmap* LoadAlphaMaskBitmap(const SGraphicCacheKey& key) override;
    SLoaded LoadBitmap(const SGraphicCacheKey& key) override;
    ISharedBitmap* LoadMaskedBitmap(const char* path, const char* maskPath, bool* maskMissing, double scale,
                                    bool* hasAlpha) override;
    ISharedBitmap* FindOrDeriveBitmap(const char* path, double scale, bool maskTable) override;
};

class CGraphicResourcesManagerProxy final : public CGraphicResourcesManagerBase
{
public:
    // The underlying manager is not owned and must outlive the proxy.
    explicit CGraphicResourcesManagerProxy(IGraphicResourcesManager* underlying) : m_underlying(underlying) {}
    ~CGraphicResourcesManagerProxy() override;

    // Its own entries, then the underlying manager's unused ones.
    void Purge(bool all) override;
    void PurgeIfOverLimit() override;

protected:
    ISharedBitmap* LoadMonochromeBitmap(const SGraphicCacheKey& key) override;
    ISharedBitmap* LoadAlphaMaskBitmap(const SGraphicCacheKey& key) override;
    SLoaded LoadBitmap(const SGraphicCacheKey& key) override;
    ISharedBitmap* LoadMaskedBitmap(const char* path, const char* maskPath, bool* maskMissing, double scale,
                                    bool* hasAlpha) override;
    ISharedBitmap* FindOrDeriveBitmap(const char* path, double scale, bool maskTable) override;

private:
    IGraphicResourcesManager* m_underlying;
};

// A bitmap of one client over a bitmap of another cache: the client's references
// share one count of their own, and the wrapped bitmap goes with the last of them.
class CSharedBitmapProxy final : public virtual ISharedBitmap
{
public:
    // Takes the wrapped bitmap (null gives null from WrapShared).
    static ISharedBitmap* Wrap(ISharedBitmap* wrapped);
    ~CSharedBitmapProxy() override;
    CSharedBitmapProxy(const CSharedBitmapProxy&) = delete;
    CSharedBitmapProxy& operator=(const CSharedBitmapProxy&) = delete;

    WinGdi::HBITMAP GetHandle() const override;
    Core::C2DSize* GetSize(Core::C2DSize* out) const override;
    int GetBitsPerPixel() const override;
    const void* GetBits() const override;
    void* GetBits() override;
    IDrawSurface* CreateDrawSurface() const override;
    IDrawSurface* CreateDrawSurface() override;
    void Clear() override;
    IRGBPixelAccess* CreatePixelAccess() const override;
    IRGBPixelAccess* CreatePixelAccess() override;
    ISharedBitmap* Share() const override;
    ISharedBitmap* Share() override;
    int GetShareCount() const override;
    // Fires after each share and each release of a reference of the record (the last
    // one included, just before the wrapped bitmap goes), on that thread.
    Core::IEventProvider& GetShareEvent() const;

private:
    struct SRecord;
    explicit CSharedBitmapProxy(SRecord* record);

    SRecord* m_record;
};

} // namespace Orvel::Graphics

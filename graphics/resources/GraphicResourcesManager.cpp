/*
 * Serves cached images through one pattern: a Get method locks, looks the key up, calls a virtual
 * Load method on a miss, stores the result and returns a reference to the caller. The file-based
 * loaders may call GetBitmap again for their source image, so one request can fill several
 * entries, while the proxy's loaders ask the underlying manager and wrap what it returns. A table
 * holds one reference of its own to what it stores, which is how Purge tells unused entries by a
 * count of 1. The byte totals change together with the bitmap tables.
 */
#include "graphics/resources/GraphicResourcesManager.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/BitmapConversions.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace Orvel::Graphics
{
namespace
{

using CSVGDocumentHolder = Core::MTRefCountItem<const IConstSVGImage&, Core::OwnedPtr<const IConstSVGImage>>;

constexpr std::uint64_t kFNVOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFNVPrime = 0x100000001b3ull;

std::uint64_t FNV1a(const void* data, std::size_t size, std::uint64_t hash = kFNVOffset)
{
    const auto* byte = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ byte[i]) * kFNVPrime;
    return hash;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || *text == 0;
}

// The cache's own test: the text from the last "." is exactly ".svg".
bool IsSVGPath(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr && std::strcmp(dot, ".svg") == 0;
}

// Size of the pixels alone, computed in 64 bits: 100 x 50 at 32 bits per pixel gives 20000. The
// Store methods add this number and Purge subtracts it, so it has to be the same at both times.
std::int64_t BytesOf(const IBitmap* bitmap)
{
    if (bitmap == nullptr)
        return 0;
    Core::C2DSize size;
    bitmap->GetSize(&size);
    return std::int64_t(size.width) * size.height * bitmap->GetBitsPerPixel() / 8;
}

// Takes ownership: a bitmap without the ISharedBitmap interface is deleted and null comes back, so
// the callers need no cleanup.
ISharedBitmap* AsShared(IBitmap* bitmap)
{
    auto* shared = dynamic_cast<ISharedBitmap*>(bitmap);
    if (shared == nullptr)
        delete bitmap;
    return shared;
}

// A bitmap of no pixels is a failed load.
ISharedBitmap* NonEmpty(ISharedBitmap* bitmap)
{
    if (bitmap != nullptr && BytesOf(bitmap) == 0)
    {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

} // namespace

std::size_t SGraphicCacheKeyHash::operator()(const SGraphicCacheKey& key) const
{
    const std::uint64_t seed = FNV1a(key.path.data(), key.path.size());
    // operator== treats 0.0 and -0.0 as equal though their bytes differ; without this step equal
    // keys could hash differently and the lookup would miss.
    const double scale = key.scale == 0.0 ? 0.0 : key.scale; // both zeros hash alike
    unsigned char bytes[sizeof scale];
    std::memcpy(bytes, &scale, sizeof scale);
    const std::uint64_t h = FNV1a(bytes, sizeof bytes);
    return std::size_t(seed ^ (h + 0x9e3779b9ull + (seed << 6) + (seed >> 2)));
}

// Base: tables ------------------------------------------------------------------

CGraphicResourcesManagerBase::~CGraphicResourcesManagerBase()
{
    CGraphicResourcesManagerBase::Purge(true);
}

// True with a null bitmap means a load that failed earlier; callers return that null at once
// instead of loading again.
bool CGraphicResourcesManagerBase::FindMask(const SGraphicCacheKey& key, ISharedBitmap** bitmap)
{
    const auto found = m_masks.find(key);
    if (found == m_masks.end())
        return false;
    *bitmap = found->second != nullptr ? found->second->Share() : nullptr;
    return true;
}

bool CGraphicResourcesManagerBase::FindBitmap(const SGraphicCacheKey& key, ISharedBitmap** bitmap,
                                              bool* hasAlpha)
{
    const auto found = m_bitmaps.find(key);
    if (found == m_bitmaps.end())
        return false;
    *bitmap = found->second.bitmap != nullptr ? found->second.bitmap->Share() : nullptr;
    // Left alone for an empty entry, so GetBitmap and GetMaskedBitmap report the false they set
    // beforehand.
    if (*bitmap != nullptr && hasAlpha != nullptr)
        *hasAlpha = found->second.hasAlpha;
    return true;
}

// The table gets its own reference through Share, and the caller keeps the one passed in. An
// existing entry wins: the extra reference is dropped and the byte total stays as it was.
void CGraphicResourcesManagerBase::StoreMask(const SGraphicCacheKey& key, ISharedBitmap* bitmap)
{
    ISharedBitmap* own = bitmap != nullptr ? bitmap->Share() : nullptr;
    if (!m_masks.emplace(key, own).second)
    {
        delete own;
        return;
    }
    m_maskBytes += BytesOf(own);
}

void CGraphicResourcesManagerBase::StoreBitmap(const SGraphicCacheKey& key, ISharedBitmap* bitmap,
                                               bool hasAlpha)
{
    ISharedBitmap* own = bitmap != nullptr ? bitmap->Share() : nullptr;
    if (!m_bitmaps.emplace(key, SBitmapEntry{own, hasAlpha}).second)
    {
        delete own;
        return;
    }
    m_bitmapBytes += BytesOf(own);
}

void CGraphicResourcesManagerBase::LogFailure(const char* what, const char* path)
{
    if (m_log != nullptr)
        m_log->LogMessage(0, (std::string("Image \"") + path + "\": " + what).c_str(), 0);
}

// Base: lookups -----------------------------------------------------------------

ISharedBitmap* CGraphicResourcesManagerBase::GetMonochromeBitmap(const char* path, double scale)
{
    if (IsEmpty(path))
        return nullptr;
    Core::CLockGuard guard(m_lock);
    const SGraphicCacheKey key{path, scale};
    ISharedBitmap* bitmap = nullptr;
    if (FindMask(key, &bitmap))
        return bitmap;
    bitmap = LoadMonochromeBitmap(key);
    StoreMask(key, bitmap);
    return bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetAlphaMaskBitmap(const char* path, double scale)
{
    if (IsEmpty(path))
        return nullptr;
    Core::CLockGuard guard(m_lock);
    // The suffix keeps alpha masks apart from monochrome copies of the same path, as both live in
    // m_masks. The loader gets the plain path, since it finds the image by that name.
    const SGraphicCacheKey key{std::string(path) + ":alpha", scale};
    ISharedBitmap* bitmap = nullptr;
    if (FindMask(key, &bitmap))
        return bitmap;
    bitmap = LoadAlphaMaskBitmap(SGraphicCacheKey{path, scale});
    StoreMask(key, bitmap);
    return bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetBitmap(const char* path, double scale, bool* hasAlpha)
{
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    if (IsEmpty(path))
        return nullptr;
    Core::CLockGuard guard(m_lock);
    const SGraphicCacheKey key{path, scale};
    ISharedBitmap* bitmap = nullptr;
    if (FindBitmap(key, &bitmap, hasAlpha))
        return bitmap;
    const SLoaded loaded = LoadBitmap(key);
    StoreBitmap(key, loaded.bitmap, loaded.hasAlpha);
    if (hasAlpha != nullptr)
        *hasAlpha = loaded.bitmap != nullptr && loaded.hasAlpha;
    return loaded.bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetMaskedBitmap(const char* path, const char* maskPath,
                                                             double scale, bool* hasAlpha)
{
    if (IsEmpty(maskPath))
        return GetBitmap(path, scale, hasAlpha);
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    if (path == nullptr)
        return nullptr;
    Core::CLockGuard guard(m_lock);
    const SGraphicCacheKey key{std::string(path) + "<+>" + maskPath, scale};
    ISharedBitmap* bitmap = nullptr;
    if (FindBitmap(key, &bitmap, hasAlpha))
        return bitmap;
    bool maskMissing = false, loadedAlpha = false;
    bitmap = LoadMaskedBitmap(path, maskPath, &maskMissing, scale, &loadedAlpha);
    // A loader that reports the mask missing has returned the plain image; the combined key stays
    // free so that this image is not served from the cache as a masked one.
    if (!maskMissing)
        StoreBitmap(key, bitmap, loadedAlpha);
    if (hasAlpha != nullptr)
        *hasAlpha = bitmap != nullptr && loadedAlpha;
    return bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetCachedBitmap(const char* path, double scale, bool maskTable)
{
    if (IsEmpty(path))
        return nullptr;
    Core::CLockGuard guard(m_lock);
    return FindOrDeriveBitmap(path, scale, maskTable);
}

IConstSVGImage* CGraphicResourcesManagerBase::LoadSVGDocument(const char* path)
{
    return path != nullptr ? ParseSVGFile(path, m_log) : nullptr;
}

ISVGDocumentHolder* CGraphicResourcesManagerBase::GetSVGDocument(const char* path)
{
    if (path == nullptr)
        return nullptr;
    Core::CLockGuard guard(m_lock);
    const auto found = m_documents.find(path);
    if (found != m_documents.end())
    {
        found->second->AddRef();
        return found->second;
    }
    IConstSVGImage* document = LoadSVGDocument(path);
    if (document == nullptr)
        return nullptr;
    // The reference from creation belongs to the table, and AddRef makes the caller's. A caller
    // has to release its own, or Purge(false) never sees a count of 1.
    ISVGDocumentHolder* holder = new CSVGDocumentHolder(document);
    m_documents.emplace(path, holder);
    holder->AddRef();
    return holder;
}

// Base: resources ---------------------------------------------------------------

ISharedImageResource* CGraphicResourcesManagerBase::CreateMonochromeResource(const char* path, double scale)
{
    if (IsEmpty(path))
        return nullptr;
    Core::CLockGuard guard(m_lock);
    double sourceScale = 1.0;
    // Swaps the roles of the two scales. For an SVG at 2.0 the bitmap is made at 2.0 and the
    // resource gets scale 1.0 with source scale 2.0; at 0.5, or for a raster file, the bitmap is
    // the scale-1 one and the resource gets the requested scale.
    if (IsSVGPath(path) && scale > 1.0)
        std::swap(sourceScale, scale); // rasterised sharp at the display scale
    ISharedBitmap* bitmap = GetMonochromeBitmap(path, sourceScale);
    if (bitmap == nullptr)
        return nullptr;
    auto* resource = new CSharedBitmapResource(bitmap, scale, false, this, path);
    resource->SetSourceScale(sourceScale);
    resource->SetMaskTable(true);
    return resource;
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateAlphaMaskResource(const char* path, double scale)
{
    if (IsEmpty(path))
        return nullptr;
    Core::CLockGuard guard(m_lock);
    double sourceScale = 1.0;
    if (IsSVGPath(path) && scale > 1.0)
        std::swap(sourceScale, scale);
    ISharedBitmap* bitmap = GetAlphaMaskBitmap(path, sourceScale);
    if (bitmap == nullptr)
        return nullptr;
    // The mask-table entries of alpha masks are named with ":alpha".
    auto* resource =
        new CSharedBitmapResource(bitmap, scale, false, this, (std::string(path) + ":alpha").c_str());
    resource->SetSourceScale(sourceScale);
    resource->SetMaskTable(true);
    return resource;
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateImageResource(const char* path, double scale)
{
    if (IsEmpty(path))
        return nullptr;
    Core::CLockGuard guard(m_lock);
    if (IsSVGPath(path))
    {
        ISVGDocumentHolder* document = GetSVGDocument(path);
        return document != nullptr ? new CSharedSVGResource(document, scale, this, path) : nullptr;
    }
    bool hasAlpha = false;
    ISharedBitmap* bitmap = GetBitmap(path, 1.0, &hasAlpha);
    return bitmap != nullptr ? new CSharedBitmapResource(bitmap, scale, hasAlpha, this, path) : nullptr;
}

ISharedImageResource*
CGraphicResourcesManagerBase::CreateMaskedImageResource(const char* path, const char* maskPath, double scale)
{
    if (IsEmpty(maskPath))
        return CreateImageResource(path, scale);
    if (IsEmpty(path))
        return nullptr;
    Core::CLockGuard guard(m_lock);
    double sourceScale = 1.0;
    if (IsSVGPath(path) && scale > 1.0)
        std::swap(sourceScale, scale);
    bool hasAlpha = false;
    ISharedBitmap* bitmap = GetMaskedBitmap(path, maskPath, sourceScale, &hasAlpha);
    if (bitmap == nullptr)
        return nullptr;
    auto* resource = new CSharedBitmapResource(bitmap, scale, hasAlpha, this,
                                               (std::string(path) + "<+>" + maskPath).c_str());
    resource->SetSourceScale(sourceScale);
    return resource;
}

// Base: purging -----------------------------------------------------------------

void CGraphicResourcesManagerBase::Purge(bool all)
{
    Core::CLockGuard guard(m_lock);
    for (auto entry = m_masks.begin(); entry != m_masks.end();)
    {
        ISharedBitmap* bitmap = entry->second;
        // A count of 1 means that only the table still holds the bitmap. Failed loads have a null
        // bitmap and are skipped unless all is set, which is why they stay remembered after
        // Purge(false).
        if (all || (bitmap != nullptr && bitmap->GetShareCount() == 1))
        {
            // BytesOf reads the bitmap, so the total is lowered before the delete; for a null
            // entry it gives 0.
            m_maskBytes -= BytesOf(bitmap);
            delete bitmap;
            entry = m_masks.erase(entry);
        }
        else
            ++entry;
    }
    for (auto entry = m_bitmaps.begin(); entry != m_bitmaps.end();)
    {
        ISharedBitmap* bitmap = entry->second.bitmap;
        if (all || (bitmap != nullptr && bitmap->GetShareCount() == 1))
        {
            m_bitmapBytes -= BytesOf(bitmap);
            delete bitmap;
            entry = m_bitmaps.erase(entry);
        }
        else
            ++entry;
    }
    for (auto entry = m_documents.begin(); entry != m_documents.end();)
    {
        // Bitmaps rasterised from a document do not hold it, so it can go while they stay; a later
        // request at a new scale then parses the file again.
        if (all || entry->second->GetRefCount() == 1)
        {
            entry->second->Release();
            entry = m_documents.erase(entry);
        }
        else
            ++entry;
    }
}

// Names the base Purge explicitly, because a virtual call would run the proxy's override and purge
// the underlying manager twice.
void CGraphicResourcesManagerBase::PurgeIfOverLimit()
{
    Core::CLockGuard guard(m_lock);
    // Once over the limit, the purge does not stop at getting below it, and bitmaps still in use
    // can keep the total above it. Parsed documents are not counted. With the initial limit of 0,
    // any cached byte triggers the purge.
    if (m_bitmapBytes + m_maskBytes > m_memoryLimit)
        CGraphicResourcesManagerBase::Purge(false);
}

void CGraphicResourcesManagerBase::SetMemoryLimit(std::int64_t bytes)
{
    Core::CLockGuard guard(m_lock);
    m_memoryLimit = bytes;
}

std::int64_t CGraphicResourcesManagerBase::GetCachedBytes()
{
    Core::CLockGuard guard(m_lock);
    return m_bitmapBytes + m_maskBytes;
}

// File loaders ------------------------------------------------------------------

CGraphicResourcesManagerBase::SLoaded CGraphicResourcesManager::LoadBitmap(const SGraphicCacheKey& key)
{
    SLoaded loaded;
    const char* path = key.path.c_str();
    if (IsSVGPath(path))
    {
        ISVGDocumentHolder* document = GetSVGDocument(path);
        if (document == nullptr)
            return loaded;
        loaded.bitmap =
            NonEmpty(new CSharedBitmap(RasteriseSVG(document->GetItem(), key.scale, &loaded.hasAlpha)));
        // Gives back the reference from GetSVGDocument; the table keeps the document for other
        // scales.
        document->Release();
        if (loaded.bitmap == nullptr)
            LogFailure("the SVG document is empty at this scale", path);
        return loaded;
    }
    // Raster files are read only here, at scale 1. The GetBitmap call below lands in this branch
    // on a miss, which ends the recursion, so a first request for 2.0 leaves entries for both 1.0
    // and 2.0.
    if (key.scale == 1.0)
    {
        WinGdi::HBITMAP handle = ReadImageFile(path, &loaded.hasAlpha, m_log);
        if (handle == nullptr)
            LogFailure("could not be read", path);
        loaded.bitmap = NonEmpty(new CSharedBitmap(handle));
        return loaded;
    }
    std::unique_ptr<ISharedBitmap> original(GetBitmap(path, 1.0, &loaded.hasAlpha));
    if (original)
        loaded.bitmap = NonEmpty(AsShared(MakeScaledCopy(*original, key.scale)));
    return loaded;
}

ISharedBitmap* CGraphicResourcesManager::LoadMonochromeBitmap(const SGraphicCacheKey& key)
{
    std::unique_ptr<ISharedBitmap> image(GetBitmap(key.path.c_str(), key.scale, nullptr));
    if (!image)
        return nullptr;
    return NonEmpty(MakeMonochromeCopy(*image));
}

ISharedBitmap* CGraphicResourcesManager::LoadAlphaMaskBitmap(const SGraphicCacheKey& key)
{
    bool hasAlpha = false;
    std::unique_ptr<ISharedBitmap> image(GetBitmap(key.path.c_str(), key.scale, &hasAlpha));
    // An opaque image gives null here too, and GetAlphaMaskBitmap stores it, so the image is not
    // examined again at this scale.
    if (!image || !hasAlpha)
        return nullptr;
    return NonEmpty(AsShared(MakeAlphaMask(*image)));
}

// hasAlpha must not be null, as it is written once the mask is found; GetMaskedBitmap passes a
// local. A missing image returns null with maskMissing false, so that failure is cached under the
// combined key, unlike a missing mask.
ISharedBitmap* CGraphicResourcesManager::LoadMaskedBitmap(const char* path, const char* maskPath,
                                                          bool* maskMissing, double scale, bool* hasAlpha)
{
    *maskMissing = false;
    std::unique_ptr<ISharedBitmap> image(GetBitmap(path, scale, hasAlpha));
    if (!image)
        return nullptr;
    std::unique_ptr<ISharedBitmap> mask(GetBitmap(maskPath, scale, nullptr));
    if (!mask)
    {
        *maskMissing = true;
        return image.release();
    }
    *hasAlpha = true;
    return CombineImageWithMask(*image, *mask);
}

ISharedBitmap* CGraphicResourcesManager::FindOrDeriveBitmap(const char* path, double scale, bool maskTable)
{
    ISharedBitmap* bitmap = nullptr;
    bool hasAlpha = false;
    // On a miss, GetBitmap rasterises an SVG from its document at the wanted scale instead of
    // stretching the scale-1 bitmap, and stores the result.
    if (!maskTable && IsSVGPath(path))
        return GetBitmap(path, scale, nullptr);
    const SGraphicCacheKey key{path, scale};
    // A hit returns at once even if the entry is empty. Otherwise only scale 1 can serve as
    // source: with entries at 1.0 and 2.0, a request for 3.0 is scaled from 1.0, not from 2.0.
    if (maskTable ? FindMask(key, &bitmap) : FindBitmap(key, &bitmap, &hasAlpha))
        return bitmap;
    if (scale == 1.0)
        return nullptr;
    const SGraphicCacheKey original{path, 1.0};
    std::unique_ptr<ISharedBitmap> source;
    if (maskTable ? FindMask(original, &bitmap) : FindBitmap(original, &bitmap, &hasAlpha))
        source.reset(bitmap);
    // Nothing is stored when there is no source, so a later call can still succeed once the
    // original is in the table.
    if (!source)
        return nullptr;
    ISharedBitmap* scaled = NonEmpty(AsShared(MakeScaledCopy(*source, scale)));
    if (maskTable)
        StoreMask(key, scaled);
    else
        StoreBitmap(key, scaled, hasAlpha);
    return scaled;
}

// Proxy -------------------------------------------------------------------------

CGraphicResourcesManagerProxy::~CGraphicResourcesManagerProxy()
{
    // The base destructor would only empty the tables; the purge here also lets the underlying
    // manager drop what this client alone was using.
    Purge(true);
}

void CGraphicResourcesManagerProxy::Purge(bool all)
{
    // Own entries go first: a wrapper holds a reference to the underlying bitmap, whose count can
    // fall to 1 only after the wrapper is gone. In the other order the underlying purge would
    // still find those bitmaps in use. It gets false even when all is true, since others may be
    // using its entries.
    CGraphicResourcesManagerBase::Purge(all);
    m_underlying->Purge(false);
}

void CGraphicResourcesManagerProxy::PurgeIfOverLimit()
{
    CGraphicResourcesManagerBase::PurgeIfOverLimit();
    m_underlying->Purge(false);
}

// A null from the underlying manager stays null through Wrap and is stored as a failed load in
// this proxy as well. Purge(true) on the proxy forgets it, but the underlying manager, purged with
// false, still remembers its own.
ISharedBitmap* CGraphicResourcesManagerProxy::LoadMonochromeBitmap(const SGraphicCacheKey& key)
{
    return CSharedBitmapProxy::Wrap(m_underlying->GetMonochromeBitmap(key.path.c_str(), key.scale));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadAlphaMaskBitmap(const SGraphicCacheKey& key)
{
    // Wrapped like the rest, so that this client's purge can tell when it no
    // longer uses the mask.
    return CSharedBitmapProxy::Wrap(m_underlying->GetAlphaMaskBitmap(key.path.c_str(), key.scale));
}

CGraphicResourcesManagerBase::SLoaded CGraphicResourcesManagerProxy::LoadBitmap(const SGraphicCacheKey& key)
{
    SLoaded loaded;
    loaded.bitmap =
        CSharedBitmapProxy::Wrap(m_underlying->GetBitmap(key.path.c_str(), key.scale, &loaded.hasAlpha));
    return loaded;
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadMaskedBitmap(const char* path, const char* maskPath,
                                                               bool* maskMissing, double scale,
                                                               bool* hasAlpha)
{
    *maskMissing = false;
    return CSharedBitmapProxy::Wrap(m_underlying->GetMaskedBitmap(path, maskPath, scale, hasAlpha));
}

ISharedBitmap* CGraphicResourcesManagerProxy::FindOrDeriveBitmap(const char* path, double scale,
                                                                 bool maskTable)
{
    // The proxy's own bitmap tables are neither consulted nor filled; the result gets a new
    // record, separate from any wrapper the proxy already holds for the same image.
    return CSharedBitmapProxy::Wrap(m_underlying->GetCachedBitmap(path, scale, maskTable));
}

// Bitmap proxy ------------------------------------------------------------------

struct CSharedBitmapProxy::SRecord
{
    explicit SRecord(ISharedBitmap* bitmap) : wrapped(bitmap) {}

    ISharedBitmap* wrapped;
    std::atomic<int> count{1};
    Core::CEventProvider event;
};

ISharedBitmap* CSharedBitmapProxy::Wrap(ISharedBitmap* wrapped)
{
    return wrapped != nullptr ? new CSharedBitmapProxy(new SRecord(wrapped)) : nullptr;
}

CSharedBitmapProxy::CSharedBitmapProxy(SRecord* record) : m_record(record) {}

CSharedBitmapProxy::~CSharedBitmapProxy()
{
    // fetch_sub returns the value before the decrement, so only the destructor that sees 1 frees
    // the record.
    const bool last = m_record->count.fetch_sub(1) == 1;
    m_record->event.Notify();
    if (last)
    {
        delete m_record->wrapped;
        delete m_record;
    }
}

WinGdi::HBITMAP CSharedBitmapProxy::GetHandle() const
{
    return m_record->wrapped->GetHandle();
}
Core::C2DSize* CSharedBitmapProxy::GetSize(Core::C2DSize* out) const
{
    return m_record->wrapped->GetSize(out);
}
int CSharedBitmapProxy::GetBitsPerPixel() const
{
    return m_record->wrapped->GetBitsPerPixel();
}
const void* CSharedBitmapProxy::GetBits() const
{
    return m_record->wrapped->GetBits();
}
void* CSharedBitmapProxy::GetBits()
{
    return m_record->wrapped->GetBits();
}
IDrawSurface* CSharedBitmapProxy::CreateDrawSurface() const
{
    return m_record->wrapped->CreateDrawSurface();
}
IDrawSurface* CSharedBitmapProxy::CreateDrawSurface()
{
    return m_record->wrapped->CreateDrawSurface();
}
void CSharedBitmapProxy::Clear()
{
    m_record->wrapped->Clear();
}
IRGBPixelAccess* CSharedBitmapProxy::CreatePixelAccess() const
{
    return m_record->wrapped->CreatePixelAccess();
}
IRGBPixelAccess* CSharedBitmapProxy::CreatePixelAccess()
{
    return m_record->wrapped->CreatePixelAccess();
}

// The new wrapper uses the same record, and the wrapped bitmap is not shared again: three
// references of a client bring the record's count to 3 while the record still holds just one
// reference to the wrapped bitmap.
ISharedBitmap* CSharedBitmapProxy::Share() const
{
    m_record->count.fetch_add(1);
    m_record->event.Notify();
    return new CSharedBitmapProxy(m_record);
}

ISharedBitmap* CSharedBitmapProxy::Share()
{
    return static_cast<const CSharedBitmapProxy*>(this)->Share();
}

Core::IEventProvider& CSharedBitmapProxy::GetShareEvent() const
{
    return m_record->event;
}

// Counts the references on this record, not those held elsewhere, so the proxy's Purge(false) sees
// 1 once its own client is done, even while other clients still use the image.
int CSharedBitmapProxy::GetShareCount() const
{
    return m_record->count.load();
}

} // namespace Orvel::Graphics

/*
 * Shares GDI fonts between equal descriptions by counting uses in one record per description. A
 * shared font takes its handle from the manager in GetHandle and remembers the description it
 * used, because the manager finds a record again only by an equal description. Acquiring and
 * releasing run under the manager's lock; a shared font has no lock of its own. Shared fonts call
 * their manager when destroyed, so it must outlive them.
 */
#include "graphics/surface/FontManager.h"

#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/SharedGDIHandle.h"

#include "core/strings/CharString.h"

#include <unordered_map>

namespace Orvel::Graphics
{

// The map's hash and equality are members: a class with linkage may not hold
// types of an anonymous namespace.
struct CFontManager::SEntries
{
    struct SDescriptionHash
    {
        // Only the face name: descriptions that differ in size or weight share a bucket.
        std::size_t operator()(const CFontDescription& d) const
        {
            return static_cast<std::size_t>(Core::HashStringFnv1a(d.GetFaceName()));
        }
    };

    struct SDescriptionEqual
    {
        bool operator()(const CFontDescription& a, const CFontDescription& b) const
        {
            return FontDescriptionsEqual(a, b);
        }
    };

    std::unordered_map<CFontDescription, CSharedGDIHandle*, SDescriptionHash, SDescriptionEqual> map{8};
};

CFontManager::CFontManager() : m_entries(std::make_unique<SEntries>())
{
    m_entries->map.max_load_factor(1.0f);
}

CFontManager::~CFontManager()
{
    for (auto& entry : m_entries->map)
    {
        // Uses still outstanding are dropped: a count of 3 becomes 1, so the one release below is
        // the last and deletes the font.
        entry.second->shareCount = 1;
        ReleaseSharedGDIHandle(entry.second);
    }
}

WinGdi::HFONT CFontManager::AcquireFontHandle(const IFontDescription& description)
{
    // Held from lookup to insertion, so two threads asking for an equal description cannot both
    // make a font.
    Core::CLockGuard guard(m_lock);
    CFontDescription key(description);
    auto found = m_entries->map.find(key);
    if (found != m_entries->map.end())
        return static_cast<WinGdi::HFONT>(ShareSharedGDIHandle(found->second)->handle);
    CFont temporary(key);
    // Detached so that the temporary's destructor does not delete the font that the map is about
    // to keep.
    WinGdi::HFONT handle = temporary.DetachHandle();
    m_entries->map.emplace(key, NewSharedGDIHandle(handle));
    return handle;
}

void CFontManager::ReleaseFontHandle(const IFontDescription& description)
{
    Core::CLockGuard guard(m_lock);
    auto found = m_entries->map.find(CFontDescription(description));
    if (found == m_entries->map.end())
        return;
    CSharedGDIHandle* holder = found->second;
    // The last use removes the entry before the record goes, or the map would keep a dangling
    // pointer. With two uses, the first release finds 2 and keeps the entry; the second finds 1
    // and erases it.
    if (holder->shareCount.load() == 1)
        m_entries->map.erase(found);
    ReleaseSharedGDIHandle(holder);
}

int CFontManager::GetEntryCount() const
{
    Core::CLockGuard guard(m_lock);
    return int(m_entries->map.size());
}

// CSharedFont -------------------------------------------------------------------------

CSharedFont::CSharedFont(CFontManager& manager) : m_manager(manager)
{
    m_description.GetChangedEvent().AddListener(&m_changeCommand);
}

CSharedFont::CSharedFont(CFontManager& manager, const IFontDescription& description)
    : m_description(description), m_manager(manager)
{
    m_description.GetChangedEvent().AddListener(&m_changeCommand);
}

CSharedFont::CSharedFont(const CSharedFont& other)
    : m_description(other.m_description), m_manager(other.m_manager)
{
    m_description.GetChangedEvent().AddListener(&m_changeCommand);
}

CSharedFont::~CSharedFont()
{
    if (m_handle != nullptr)
        m_manager.ReleaseFontHandle(m_acquired);
    m_description.GetChangedEvent().Disconnect(&m_changeCommand);
}

void CSharedFont::AssignFont(const IFont& font)
{
    m_description.Assign(font.GetDescription());
}
void CSharedFont::SetDescription(const IFontDescription& description)
{
    m_description.Assign(description);
}

double CSharedFont::GetPixelHeight(WinGdi::HDC dc) const
{
    return GetSysFontPixelHeight(GetHandle(), dc);
}

WinGdi::HFONT CSharedFont::GetHandle() const
{
    if (!m_outOfDate)
        return m_handle;
    // Released under the description it was acquired with, as m_description may have changed
    // since. A weight going 400, 700, 400 also gets here: the font is given back and taken again,
    // and is remade if this was its only use.
    if (m_handle != nullptr)
        m_manager.ReleaseFontHandle(m_acquired);
    m_handle = m_manager.AcquireFontHandle(m_description);
    m_acquired.Assign(m_description);
    m_outOfDate = false;
    return m_handle;
}

WinGdi::HFONT CSharedFont::GetHandle()
{
    return static_cast<const CSharedFont&>(*this).GetHandle();
}

// Process-wide fonts ------------------------------------------------------------------

CFontManager& GetFontManager()
{
    EnsureCairoInitialised(); // first, so that cairo's statics outlive the cached fonts
    static CFontManager manager;
    return manager;
}

IFont& GetDefaultSystemFont()
{
    static CSharedFont font = []
    {
        CFontManager& manager = GetFontManager(); // made first, so destroyed after the font
        // Only the description outlives this block; the temporary deletes its GDI font. If the
        // system query fails, the handle is null and the description falls back to its defaults.
        CFont message(GetSystemMessageFont());
        return CSharedFont(manager, message.GetDescription());
    }();
    // The font stays cached for the whole process from the first use on.
    static const WinGdi::HFONT cached = font.GetHandle();
    (void)cached;
    return font;
}

IFontDescription& GetDefaultFont()
{
    // The live description, not a copy: changing it changes the default font at its next
    // GetHandle.
    return GetDefaultSystemFont().GetDescription();
}

WinGdi::HFONT GetSystemMessageFont()
{
    WinGdi::NONCLIENTMETRICSW metrics;
    if (!WinGdi::SystemParametersInfoW(WinGdi::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return nullptr;
    return WinGdi::CreateFontIndirectW(&metrics.lfMessageFont);
}

} // namespace Orvel::Graphics

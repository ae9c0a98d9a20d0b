#pragma once

// The process-wide cache that lets every user of an equal font description share
// one GDI font, the shared font objects built on it, and the default fonts that come
// from the system's message font.

#include "graphics/surface/Font.h"

#include "core/threads/CriticalSection.h"

#include <memory>

namespace Orvel::Graphics
{

struct CSharedGDIHandle;

class CFontManager
{
public:
    CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;
    // Deletes the fonts still cached.
    virtual ~CFontManager();

    // The GDI font for the description, shared with every equal description; each
    // successful call is matched by one ReleaseFontHandle with an equal description.
    // Safe from any thread.
    virtual WinGdi::HFONT AcquireFontHandle(const IFontDescription& description);
    // Gives one use back; the font is deleted with its last use. A description that
    // was never acquired changes nothing.
    virtual void ReleaseFontHandle(const IFontDescription& description);

    // Distinct descriptions held (for checks).
    int GetEntryCount() const;

private:
    struct SEntries;
    mutable System::CCriticalSection m_lock;
    std::unique_ptr<SEntries> m_entries;
};

// A font whose GDI font comes from a font manager: equal descriptions share one GDI
// font. A change of the description only marks the font out of date; the next
// GetHandle gives the old font back and takes the one of the new description.
class CSharedFont : public virtual IFont
{
public:
    explicit CSharedFont(CFontManager& manager);
    CSharedFont(CFontManager& manager, const IFontDescription& description);
    // The other's description and manager, without a GDI font yet.
    CSharedFont(const CSharedFont& other);
    CSharedFont& operator=(const CSharedFont&) = delete;
    ~CSharedFont() override;

    virtual void AssignFont(const IFont& font);
    virtual void SetDescription(const IFontDescription& description);

    const IFontDescription& GetDescription() const override { return m_description; }
    IFontDescription& GetDescription() override { return m_description; }
    double GetPixelHeight(WinGdi::HDC dc) const override;
    IFont* Clone() const override { return new CSharedFont(*this); }
    WinGdi::HFONT GetHandle() const override;
    WinGdi::HFONT GetHandle() override;

private:
    void MarkOutOfDate() { m_outOfDate = true; }

    CFontDescription m_description;
    CFontManager& m_manager;
    mutable WinGdi::HFONT m_handle = nullptr;
    mutable CFontDescription m_acquired;
    mutable bool m_outOfDate = true;
    Core::TCommand<CSharedFont> m_changeCommand{this, &CSharedFont::MarkOutOfDate};
};

// The one font manager, made on first use.
CFontManager& GetFontManager();
// The system's message font as a shared font, made once and kept for the process.
IFont& GetDefaultSystemFont();
// Its description: what skins reset a font to before applying their attributes.
IFontDescription& GetDefaultFont();
// A new GDI font of the message font (96 dpi metrics), owned by the caller.
WinGdi::HFONT GetSystemMessageFont();

} // namespace Orvel::Graphics

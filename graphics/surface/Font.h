#pragma once

// Fonts described independently of any device, and fonts that turn a description
// into a GDI font on demand.

#include "core/strings/CharString.h"
#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "platform/wingdi/wingdi.h"

namespace Orvel::Graphics
{

class IFontDescription
{
public:
    virtual void SetFaceName(const char* utf8) = 0;
    virtual const char* GetFaceName() const = 0;
    // Height in pixels with its unit: 1 character height (without internal leading),
    // 0 cell height.
    virtual void SetHeight(int height, int unit) = 0;
    virtual int GetHeight() const = 0;
    virtual int GetHeightUnit() const = 0;
    // 0 default, 1 antialiased, 2 ClearType, 3 not antialiased.
    virtual void SetQuality(int quality) = 0;
    virtual int GetQuality() const = 0;
    // 100 to 900; 400 normal, 700 bold.
    virtual void SetWeight(int weight) = 0;
    virtual int GetWeight() const = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual bool IsItalic() const = 0;
    virtual void SetUnderline(bool underline) = 0;
    virtual bool IsUnderline() const = 0;
    virtual void SetStrikeOut(bool strikeOut) = 0;
    virtual bool IsStrikeOut() const = 0;
    virtual ~IFontDescription() = default;
};

// Byte-wise equal face names and equal height, unit, weight, quality and flags.
bool FontDescriptionsEqual(const IFontDescription& a, const IFontDescription& b);

// A font description that tells listeners when it changes: every setter that really
// changes a value fires the changed event once; setting an equal value fires nothing.
// One thread at a time.
class CFontDescription : public virtual IFontDescription
{
public:
    CFontDescription() = default;
    // All fields copied; the copy has its own, empty, event.
    CFontDescription(const CFontDescription& other);
    explicit CFontDescription(const IFontDescription& other);
    CFontDescription& operator=(const CFontDescription&) = delete;

    // Nothing when equal; otherwise copies every field and fires the event once.
    virtual void Assign(const CFontDescription& other);
    virtual void Assign(const IFontDescription& other);
    // Back to the defaults (through Assign: one event when anything changed).
    virtual void Reset();

    Core::IEventProvider& GetChangedEvent() { return m_changed; }

    void SetFaceName(const char* utf8) override;
    const char* GetFaceName() const override { return m_faceName.GetString(); }
    void SetHeight(int height, int unit) override;
    int GetHeight() const override { return m_height; }
    int GetHeightUnit() const override { return m_heightUnit; }
    void SetQuality(int quality) override;
    int GetQuality() const override { return m_quality; }
    void SetWeight(int weight) override;
    int GetWeight() const override { return m_weight; }
    void SetItalic(bool italic) override;
    bool IsItalic() const override { return m_italic; }
    void SetUnderline(bool underline) override;
    bool IsUnderline() const override { return m_underline; }
    void SetStrikeOut(bool strikeOut) override;
    bool IsStrikeOut() const override { return m_strikeOut; }

private:
    void Changed() { m_changed.Notify(); }

    Core::TDynamicVector<char> m_faceName{""};
    int m_height = 0;
    int m_quality = 1;
    int m_weight = 400;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    int m_heightUnit = 1;
    Core::CEventProvider m_changed;
};

class IFont
{
public:
    virtual const IFontDescription& GetDescription() const = 0;
    virtual IFontDescription& GetDescription() = 0;
    // The character height in pixels that cairo's font size takes (dc may be null).
    virtual double GetPixelHeight(WinGdi::HDC dc) const = 0;
    // A new font with an equal description, owned by the caller.
    virtual IFont* Clone() const = 0;
    // The GDI font of the current description; the font keeps owning it.
    virtual WinGdi::HFONT GetHandle() const = 0;
    virtual WinGdi::HFONT GetHandle() = 0;
    virtual ~IFont() = default;
};

// A font that owns one GDI font and remakes it, at the next GetHandle, after its
// description changed. One thread at a time.
class CFont : public virtual IFont
{
public:
    explicit CFont(const IFont& other);
    explicit CFont(const IFontDescription& description);
    // Takes ownership of the handle and reads the description from it.
    explicit CFont(WinGdi::HFONT font);
    CFont(const CFont& other) : CFont(static_cast<const IFont&>(other)) {}
    CFont& operator=(const CFont&) = delete;
    ~CFont() override;

    virtual void Assign(const CFont& other);
    virtual void Assign(const IFont& other);
    // Deletes the old handle and takes this one; the description follows it (reset
    // for null). The font is clean afterwards.
    virtual void SetHandle(WinGdi::HFONT font);
    // The current handle, now owned by the caller; the font keeps no handle and stays
    // clean, so GetHandle gives null until the description changes.
    virtual WinGdi::HFONT DetachHandle();

    const IFontDescription& GetDescription() const override { return m_description; }
    IFontDescription& GetDescription() override { return m_description; }
    double GetPixelHeight(WinGdi::HDC dc) const override;
    IFont* Clone() const override { return new CFont(*this); }
    WinGdi::HFONT GetHandle() const override;
    WinGdi::HFONT GetHandle() override;

private:
    void MarkDirty() { m_dirty = true; }

    mutable WinGdi::HFONT m_handle = nullptr;
    mutable bool m_dirty = true;
    Core::TCommand<CFont> m_changeCommand{this, &CFont::MarkDirty};
    CFontDescription m_description;
};

} // namespace Orvel::Graphics

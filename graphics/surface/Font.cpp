/*
 * Turns font descriptions into GDI fonts on demand. A description fires its changed event only
 * when a value really differs, and the font listening to it merely marks itself dirty; the next
 * GetHandle deletes the old GDI font and makes one from the current values. SetHandle and
 * DetachHandle clear the dirty flag themselves, so that the handle they leave stands until the
 * next change.
 */
#include "graphics/surface/Font.h"

#include "graphics/surface/CairoGdi.h"

#include <cstring>

namespace Orvel::Graphics
{

bool FontDescriptionsEqual(const IFontDescription& a, const IFontDescription& b)
{
    // Face names compare by case: "Sans" and "sans" are different descriptions.
    return std::strcmp(a.GetFaceName(), b.GetFaceName()) == 0 && a.GetHeight() == b.GetHeight() &&
           a.GetHeightUnit() == b.GetHeightUnit() && a.GetWeight() == b.GetWeight() &&
           a.GetQuality() == b.GetQuality() && a.IsStrikeOut() == b.IsStrikeOut() &&
           a.IsUnderline() == b.IsUnderline() && a.IsItalic() == b.IsItalic();
}

// CFontDescription ------------------------------------------------------------------------

CFontDescription::CFontDescription(const CFontDescription& other)
    : m_faceName(other.m_faceName), m_height(other.m_height), m_quality(other.m_quality),
      m_weight(other.m_weight), m_italic(other.m_italic), m_underline(other.m_underline),
      m_strikeOut(other.m_strikeOut), m_heightUnit(other.m_heightUnit)
{
}

CFontDescription::CFontDescription(const IFontDescription& other)
{
    Reset();
    Assign(other);
}

void CFontDescription::Assign(const CFontDescription& other)
{
    // The cast picks the interface overload; without it this method would call itself forever.
    Assign(static_cast<const IFontDescription&>(other));
}

void CFontDescription::Assign(const IFontDescription& other)
{
    if (FontDescriptionsEqual(*this, other))
        return;
    // Fields are written directly, not through the setters, so a new face and weight together give
    // one event instead of two, and listeners see only the finished state.
    m_faceName.AssignString(other.GetFaceName());
    m_height = other.GetHeight();
    m_heightUnit = other.GetHeightUnit();
    m_italic = other.IsItalic();
    m_quality = other.GetQuality();
    m_strikeOut = other.IsStrikeOut();
    m_underline = other.IsUnderline();
    m_weight = other.GetWeight();
    Changed();
}

void CFontDescription::Reset()
{
    Assign(CFontDescription());
}

void CFontDescription::SetFaceName(const char* utf8)
{
    const char* text = utf8 != nullptr ? utf8 : "";
    if (std::strcmp(text, m_faceName.GetString()) == 0)
        return;
    m_faceName.AssignString(text);
    Changed();
}

void CFontDescription::SetHeight(int height, int unit)
{
    // The unit counts as well: height 12 going from unit 1 to unit 0 is a change.
    if (height == m_height && unit == m_heightUnit)
        return;
    m_height = height;
    m_heightUnit = unit;
    Changed();
}

template <class T>
static bool Store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void CFontDescription::SetQuality(int quality)
{
    if (Store(m_quality, quality))
        Changed();
}

void CFontDescription::SetWeight(int weight)
{
    if (Store(m_weight, weight))
        Changed();
}

void CFontDescription::SetItalic(bool italic)
{
    if (Store(m_italic, italic))
        Changed();
}

void CFontDescription::SetUnderline(bool underline)
{
    if (Store(m_underline, underline))
        Changed();
}

void CFontDescription::SetStrikeOut(bool strikeOut)
{
    if (Store(m_strikeOut, strikeOut))
        Changed();
}

// CFont -----------------------------------------------------------------------------------

CFont::CFont(const IFont& other) : m_description(other.GetDescription())
{
    m_description.GetChangedEvent().AddListener(&m_changeCommand);
}

CFont::CFont(const IFontDescription& description) : m_description(description)
{
    m_description.GetChangedEvent().AddListener(&m_changeCommand);
}

CFont::CFont(WinGdi::HFONT font)
{
    SetHandle(font);
    m_description.GetChangedEvent().AddListener(&m_changeCommand);
}

CFont::~CFont()
{
    DeleteGDIObject(m_handle);
    m_description.GetChangedEvent().Disconnect(&m_changeCommand);
}

void CFont::Assign(const CFont& other)
{
    m_description.Assign(other.GetDescription());
}
void CFont::Assign(const IFont& other)
{
    m_description.Assign(other.GetDescription());
}

void CFont::SetHandle(WinGdi::HFONT font)
{
    DeleteGDIObject(m_handle);
    m_handle = font;
    if (font != nullptr)
        FillFontDescriptionFromSysFont(font, m_description);
    else
        m_description.Reset();
    // Must come last: rewriting the description can fire the event, which sets the flag again, and
    // GetHandle would then replace the font just taken.
    m_dirty = false;
}

WinGdi::HFONT CFont::DetachHandle()
{
    // Goes through GetHandle so that a pending change is built first and the caller gets a font of
    // the current description.
    WinGdi::HFONT handle = GetHandle();
    m_handle = nullptr;
    m_dirty = false;
    return handle;
}

double CFont::GetPixelHeight(WinGdi::HDC dc) const
{
    return GetSysFontPixelHeight(GetHandle(), dc);
}

WinGdi::HFONT CFont::GetHandle() const
{
    if (m_dirty)
    {
        // Handles given out before the change end here, so callers must ask again rather than keep
        // one. If CreateSysFont gives null, null stays until the description changes, since the
        // flag is cleared either way.
        DeleteGDIObject(m_handle);
        m_handle = CreateSysFont(m_description);
        m_dirty = false;
    }
    return m_handle;
}

WinGdi::HFONT CFont::GetHandle()
{
    return static_cast<const CFont&>(*this).GetHandle();
}

} // namespace Orvel::Graphics

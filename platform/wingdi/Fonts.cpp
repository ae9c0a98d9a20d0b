// Fonts of the seam: LOGFONT records matched through fontconfig, measured with
// FreeType the way GDI reports text metrics, and drawn by cairo's FreeType back end.

#include "platform/wingdi/GdiObjects.h"

#include "core/base/NumericCast.h"
#include "core/strings/Utf8Converter.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Orvel::WinGdi
{
using namespace Detail;

namespace
{

// Negative, so Resolve takes it as the em size and not the cell height: 9 * 96 / 72 = 12 pixels.
constexpr LONG kMessageFontHeight = -12; // 9 pt at 96 dpi
constexpr LONG kDefaultCharacterHeight = 12;

std::string FaceNameUtf8(const LOGFONTW& font)
{
    // One unit longer than the field and zeroed, so a name that fills all LF_FACESIZE units still
    // ends in a zero.
    char16_t face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, sizeof font.lfFaceName);
    System::Utf8Converter converter;
    const char* text = System::Utf8ConverterWideToUtf8(&converter, face);
    // A failed conversion gives an empty name, which MatchFont replaces with sans-serif.
    return text != nullptr ? std::string(text) : std::string();
}

// Writes `text` as UTF-16 into a face-name field, never cutting a surrogate pair;
// false when the text is not valid UTF-8.
bool SetFaceName(char16_t (&face)[LF_FACESIZE], const char* text)
{
    System::Utf8Converter converter;
    const char16_t* wide = System::Utf8ConverterToWide(&converter, text != nullptr ? text : "");
    // Nothing is written yet, so on failure the field keeps what it held.
    if (wide == nullptr)
        return false;
    int length = 0;
    while (wide[length] != 0 && length < LF_FACESIZE - 1)
        ++length;
    // A nonzero unit at the stop means the name was cut, not that it just fitted. With a pair at
    // units 30 and 31, length is 31 and wide[30] is the high half, so 30 units are kept.
    if (length == LF_FACESIZE - 1 && length > 0 && wide[length] != 0 && wide[length - 1] >= 0xD800 &&
        wide[length - 1] < 0xDC00)
        --length; // the high half of a pair whose low half did not fit
    // Clearing the whole field also supplies the terminator, since at most LF_FACESIZE - 1 units
    // are copied.
    std::fill(std::begin(face), std::end(face), char16_t(0));
    std::copy_n(wide, length, face);
    return true;
}

// A name cut to the field's 31 bytes may end inside a UTF-8 sequence: the cut
// sequence goes, so the rest of the name still converts.
void TrimCutSequence(char* text)
{
    const std::size_t length = std::strlen(text);
    std::size_t start = length;
    // Steps back over at most three continuation bytes, so that text[start - 1] is the byte that
    // should lead the last sequence.
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && length - start < 3)
        --start;
    if (start == 0)
        return;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Compares the bytes present with those the lead byte announces. For 41 E2 82, start is 2, the
    // lead E2 needs 3 bytes and only 2 are there, so the text ends after 41. A complete C3 A9
    // stays.
    if (lead >= 0xC0 && length - (start - 1) < need)
        text[start - 1] = 0;
}

// Values in font design units. The defaults make a cell of exactly one em, 1638 + 410 = 2048, so
// Resolve still gets usable heights when no font file can be read; the widths then come out as 0.
struct SDesignMetrics
{
    double unitsPerEm = 2048.0;
    double ascent = 1638.0; // above the baseline, the cell's top
    double descent = 410.0; // below the baseline, positive
    double averageWidth = 0.0;
    double maxAdvance = 0.0;
    bool valid = false;
};

// Opens the matched file with a FreeType library that lives only for this call. The pattern stays
// the caller's to destroy, and every failure returns the defaults.
SDesignMetrics ReadDesignMetrics(FcPattern* match)
{
    SDesignMetrics metrics;
    FcChar8* file = nullptr;
    int index = 0;
    if (match == nullptr || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
        return metrics;
    // Selects the face within a collection file; without the property the index stays 0, the first
    // face.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return metrics;
    FT_Face face = nullptr;
    if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) == 0)
    {
        if (face->units_per_EM > 0)
        {
            metrics.unitsPerEm = face->units_per_EM;
            metrics.ascent = face->ascender;
            // FreeType gives the descender as negative below the baseline, so -434 becomes 434.
            metrics.descent = -face->descender;
            metrics.maxAdvance = face->max_advance_width;
            // GDI's cell is the Windows ascent and descent of the OS/2 table.
            auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            // FreeType marks an absent table with version 0xFFFF. Then, or when both Windows
            // values are zero, the face's own ascender and descender stay in use and averageWidth
            // stays 0.
            if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
            {
                metrics.ascent = os2->usWinAscent;
                metrics.descent = os2->usWinDescent;
                metrics.averageWidth = os2->xAvgCharWidth;
            }
            metrics.valid = metrics.ascent + metrics.descent > 0;
        }
        // The face must go before its library, which would otherwise free it first.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return metrics;
}

// The caller owns the returned pattern and must destroy it; it can be null. A pixelSize of 0 asks
// for no particular size.
FcPattern* MatchFont(const std::string& family, LONG weight, bool italic, double pixelSize)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
    // GDI and OpenType share the weight scale, fontconfig has its own: 400 becomes 80 and 700
    // becomes 200. A weight of 0 counts as normal.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? int(weight) : int(FW_NORMAL)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (pixelSize > 0)
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    // FcFontMatch expects both substitutions to have run. The configuration rules go first,
    // because the defaults only fill in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

LONG Round(double value)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return LONG(std::floor(value + 0.5));
}

// The message font, used by DCs without a selected font; never deleted.
const CFontObject& MessageFont()
{
    // Built on first use and never entered in the handle table, so DeleteObject cannot reach it.
    static const CFontObject* font = []
    {
        NONCLIENTMETRICSW metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        return new CFontObject(metrics.lfMessageFont);
    }();
    return *font;
}

} // namespace

namespace Detail
{

CFontObject::~CFontObject()
{
    if (m_face != nullptr)
        cairo_font_face_destroy(m_face);
    if (m_match != nullptr)
        FcPatternDestroy(m_match);
}

// Returns the bytes written, or 0 when the buffer is too small. The record is the one asked for,
// not the font that fontconfig chose.
int CFontObject::Describe(int size, void* out) const
{
    if (size < int(sizeof(LOGFONTW)))
        return 0;
    std::memcpy(out, &logFont, sizeof logFont);
    return int(sizeof logFont);
}

// Does the costly matching on first use, so creating a font stays cheap. Match, Metrics and
// CairoFace call it before they read any of the fields it fills.
void CFontObject::Resolve() const
{
    // Threads that arrive meanwhile wait here; afterwards the results no longer change and are
    // read without a lock.
    std::call_once(m_resolved,
                   [this]
                   {
                       const std::string family = FaceNameUtf8(logFont);
                       const bool italic = logFont.lfItalic != 0;
                       // A first match gives the design metrics, from which the em size follows.
                       FcPattern* first = MatchFont(family, logFont.lfWeight, italic, 0.0);
                       const SDesignMetrics design = ReadDesignMetrics(first);
                       const double cellUnits = design.ascent + design.descent;
                       LONG height = logFont.lfHeight;
                       if (height == 0)
                           height = -kDefaultCharacterHeight;
                       TEXTMETRICW metrics;
                       double em = 0.0;
                       if (height < 0)
                       {
                           // Character height: the em is the height; the cell adds the leading.
                           em = -double(height);
                           // With ascent 1900, descent 500 and 2048 units per em, a height of -12
                           // gives 11.13 and 2.93, so 11 and 3: a cell of 14 with an internal
                           // leading of 2.
                           metrics.tmAscent = Round(design.ascent * em / design.unitsPerEm);
                           metrics.tmDescent = Round(design.descent * em / design.unitsPerEm);
                           metrics.tmHeight = AddClamped(metrics.tmAscent, metrics.tmDescent);
                       }
                       else
                       {
                           // Cell height: the em is the whole number of pixels that fits into the cell,
                           // so the glyphs never outgrow the height asked for.
                           metrics.tmHeight = height;
                           // With the same font, a height of 16 over 2400 cell units gives an
                           // ascent of 13 and a descent of 3. The em is 13.65 cut to 13, which
                           // leaves an internal leading of 3.
                           metrics.tmAscent = Round(design.ascent * height / cellUnits);
                           // Taken as the remainder, not rounded by itself, so both parts always
                           // add up to the height asked for.
                           metrics.tmDescent = height - metrics.tmAscent;
                           em = std::floor(double(height) * design.unitsPerEm / cellUnits);
                       }
                       metrics.tmInternalLeading = AddClamped(metrics.tmHeight, -std::int64_t(Round(em)));
                       metrics.tmAveCharWidth = Round(design.averageWidth * em / design.unitsPerEm);
                       metrics.tmMaxCharWidth = Round(design.maxAdvance * em / design.unitsPerEm);
                       metrics.tmWeight = logFont.lfWeight > 0 ? logFont.lfWeight : FW_NORMAL;
                       metrics.tmItalic = logFont.lfItalic;
                       metrics.tmUnderlined = logFont.lfUnderline;
                       metrics.tmStruckOut = logFont.lfStrikeOut;
                       m_metrics = metrics;
                       if (first != nullptr)
                           FcPatternDestroy(first);
                       // Matched again now that the em is known, so size-dependent fontconfig
                       // rules see the real pixel size.
                       m_match = MatchFont(family, logFont.lfWeight, italic, em);
                       if (m_match != nullptr)
                       {
                           m_face = cairo_ft_font_face_create_for_pattern(m_match);
                           // Cairo reports failure through an error object, not a null pointer.
                           // Dropping it lets CairoFace answer null.
                           if (cairo_font_face_status(m_face) != CAIRO_STATUS_SUCCESS)
                           {
                               cairo_font_face_destroy(m_face);
                               m_face = nullptr;
                           }
                       }
                   });
}

// The pattern is borrowed: it belongs to the font object and ends with it. It is null when nothing
// matched.
FcPattern* CFontObject::Match() const
{
    Resolve();
    return m_match;
}

TEXTMETRICW CFontObject::Metrics() const
{
    Resolve();
    return m_metrics;
}

cairo_font_face_t* CFontObject::CairoFace() const
{
    Resolve();
    // Each call adds a reference that the caller must drop, so the face can outlive a deleted
    // font.
    return m_face != nullptr ? cairo_font_face_reference(m_face) : nullptr;
}

} // namespace Detail

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (font == nullptr)
        return nullptr;
    LOGFONTW copy = *font;
    // Terminates the name in the copy; the caller's record stays as it was.
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(RegisterGdiObject(new CFontObject(copy)));
}

HFONT CreateFontIndirectUtf8(const LOGFONTA* font)
{
    if (font == nullptr)
        return nullptr;
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font->lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE - 1] = 0;
    // Without this, a name cut inside a character would fail the conversion below and no font
    // would be created.
    TrimCutSequence(face);
    LOGFONTW wide;
    wide.lfHeight = font->lfHeight;
    wide.lfWidth = font->lfWidth;
    wide.lfEscapement = font->lfEscapement;
    wide.lfOrientation = font->lfOrientation;
    wide.lfWeight = font->lfWeight;
    wide.lfItalic = font->lfItalic;
    wide.lfUnderline = font->lfUnderline;
    wide.lfStrikeOut = font->lfStrikeOut;
    wide.lfCharSet = font->lfCharSet;
    wide.lfOutPrecision = font->lfOutPrecision;
    wide.lfClipPrecision = font->lfClipPrecision;
    wide.lfQuality = font->lfQuality;
    wide.lfPitchAndFamily = font->lfPitchAndFamily;
    if (!SetFaceName(wide.lfFaceName, face))
        return nullptr;
    return CreateFontIndirectW(&wide);
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* metrics)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr || metrics == nullptr)
        return FALSE;
    // AsFont gives null for no handle as well as for a deleted one, and both fall back to the
    // message font.
    const CFontObject* font = AsFont(dc->font);
    *metrics = (font != nullptr ? *font : MessageFont()).Metrics();
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT size, void* out, UINT)
{
    if (action != SPI_GETNONCLIENTMETRICS || out == nullptr || size < sizeof(NONCLIENTMETRICSW))
        return FALSE;
    NONCLIENTMETRICSW metrics;
    metrics.lfMessageFont.lfHeight = kMessageFontHeight;
    metrics.lfMessageFont.lfWeight = FW_NORMAL;
    std::string family = "Sans";
    // Looks up the real family behind the generic name, so the record names an installed font.
    if (FcPattern* match = MatchFont("sans-serif", FW_NORMAL, false, 0.0))
    {
        FcChar8* name = nullptr;
        // The string belongs to the pattern, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            family = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    if (!SetFaceName(metrics.lfMessageFont.lfFaceName, family.c_str()))
        SetFaceName(metrics.lfMessageFont.lfFaceName, "Sans");
    std::memcpy(out, &metrics, sizeof metrics);
    return TRUE;
}

} // namespace Orvel::WinGdi

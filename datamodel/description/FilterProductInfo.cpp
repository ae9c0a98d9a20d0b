/*
 * Holds a product's texts and category, and maps the category schemes of VST2 and VST3 plug-ins to
 * EFilterCategory codes. Later writes to the product's own texts go through AssignText, which
 * drops equal values and notifies m_productChanged, the provider that GetChangedEvent returns
 * here. Copy construction and assignment both run through CopyFrom; it reads the source through
 * its getters, so a fallback value is copied as a real one.
 */
#include "datamodel/description/FilterProductInfo.h"

#include <cstring>

namespace Orvel::Audio::DSP
{

namespace
{
struct SPrefixCategory
{
    const char* prefix;
    int category;
};

// Tested in order: the longer "Fx|" prefixes come before the bare "Fx".
constexpr SPrefixCategory kVST3Prefixes[] = {
    {"Fx|Analyzer", kCategoryAnalyzer},     {"Fx|Dynamics", kCategoryDynamics},
    {"Fx|Filter", kCategoryFilter},         {"Fx|Distortion", kCategoryDistortion},
    {"Fx|Delay", kCategoryDelay},           {"Fx|Reverb", kCategoryReverb},
    {"Fx|Modulation", kCategoryModulation}, {"Instrument", kCategoryInstrument},
    {"Fx|Generator", kCategoryGenerator},   {"Fx", kCategoryEffect},
};

struct SVST2Category
{
    int vst2;
    int category;
};

// Numbers without a row end as kCategoryOther in the lookup: 6 gives kCategoryReverb, 5 gives
// kCategoryOther.
constexpr SVST2Category kVST2Categories[] = {
    {0, kCategoryNotSpecified}, {1, kCategoryEffect},  {2, kCategoryInstrument}, {3, kCategoryAnalyzer},
    {4, kCategoryDynamics},     {6, kCategoryReverb},  {11, kCategoryGenerator},
};

constexpr int kVST2SynthesizerFlag = 0x100;
} // namespace

CFilterProductInfo::CFilterProductInfo(const char* manufacturer, const char* name, const char* version,
                                       const char* copyright, const char* description, int category,
                                       const char* shortName)
    : CObjectInfo(name, description), m_manufacturer(manufacturer), m_shortName(shortName), m_version(version),
      m_copyright(copyright), m_category(category)
{
}

// The notifications that CopyFrom sends from here reach nobody, as nothing can have subscribed to
// the new object yet.
CFilterProductInfo::CFilterProductInfo(const CFilterProductInfo& other) : CObjectInfo()
{
    CopyFrom(static_cast<const IConstFilterProductInfo&>(other));
}

CFilterProductInfo::CFilterProductInfo(const IConstFilterProductInfo& other) : CObjectInfo()
{
    CopyFrom(other);
}

CFilterProductInfo& CFilterProductInfo::operator=(const CFilterProductInfo& other)
{
    // Copying onto itself would fire the event and, through GetShortName, turn an empty short name
    // into a stored copy of the product name.
    if (&other != this)
        CopyFrom(static_cast<const IConstFilterProductInfo&>(other));
    return *this;
}

CFilterProductInfo::~CFilterProductInfo() = default;

void CFilterProductInfo::CopyFrom(const CFilterProductInfo& other)
{
    CopyFrom(static_cast<const IConstFilterProductInfo&>(other));
}

void CFilterProductInfo::CopyFrom(const IConstFilterProductInfo& other)
{
    const Runtime::IClonableNamedObjectsFactory* replaced = CopySilently(other);
    AssignText(m_copyright, other.GetCopyright());
    AssignText(m_manufacturer, other.GetManufacturer());
    AssignText(m_shortName, other.GetShortName());
    AssignText(m_version, other.GetVersion());
    if (m_category != other.GetCategory())
    {
        m_category = other.GetCategory();
        m_productChanged.Notify();
    }
    // Fires even when no field differed, because name, description and metadata were replaced
    // without an event. A source that differs in version and category gives three notifications,
    // and at the first of them the category is still the old one.
    m_productChanged.Notify();
    delete replaced;
}

void CFilterProductInfo::SetManufacturer(const char* manufacturer)
{
    AssignText(m_manufacturer, manufacturer);
}

void CFilterProductInfo::SetVersion(const char* version)
{
    AssignText(m_version, version);
}

void CFilterProductInfo::SetCopyright(const char* copyright)
{
    AssignText(m_copyright, copyright);
}

void CFilterProductInfo::SetCategory(int category)
{
    if (category == m_category)
        return;
    m_category = category;
    m_productChanged.Notify();
}

const char* CFilterProductInfo::GetShortName() const
{
    // The fallback is read at each call, so it follows a later SetName for as long as no short
    // name is stored.
    return m_shortName.IsEmpty() ? GetName() : m_shortName.GetString();
}

void CFilterProductInfo::AssignText(Core::CCharString& field, const char* text)
{
    if (field.EqualsString(text))
        return;
    // The text may be this field's own storage (a copy from itself): copy first.
    Core::CCharString copy(text);
    field = std::move(copy);
    m_productChanged.Notify();
}

int GetCategoryFromVST3SubCategories(const char* subCategories)
{
    if (subCategories == nullptr)
        return kCategoryOther;
    // Compares leading characters, case-sensitively: "Fx|EQ" matches none of the longer entries
    // and ends at "Fx", kCategoryEffect, while "Instrument|Synth" gives kCategoryInstrument.
    for (const SPrefixCategory& entry : kVST3Prefixes)
        if (std::strncmp(subCategories, entry.prefix, std::strlen(entry.prefix)) == 0)
            return entry.category;
    return kCategoryOther;
}

int GetCategoryFromVST2Category(int vst2Category, int flags)
{
    // Tested before the table, so category 1 with flags 0x110 gives kCategoryInstrument, not
    // kCategoryEffect.
    if ((flags & kVST2SynthesizerFlag) != 0)
        return kCategoryInstrument;
    for (const SVST2Category& entry : kVST2Categories)
        if (entry.vst2 == vst2Category)
            return entry.category;
    return kCategoryOther;
}

} // namespace Orvel::Audio::DSP

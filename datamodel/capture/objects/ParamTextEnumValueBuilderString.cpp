/*
 * Keeps a parameter's description in step with a text of value names. A new text reaches
 * StoreText, which stores it and calls Rebuild to fill the enumeration, choose the converter and
 * set the maximum. In the other direction, the description's changed event leads to
 * OnParamInfoChanged, which renumbers the names when the minimum has moved. Both directions end
 * once Disconnect has cleared the description pointer.
 */
#include "datamodel/capture/objects/ParamTextEnumValueBuilderString.h"

#include "core/base/NumericCast.h"

#include <cmath>

namespace Orvel::DataModel::Objects
{

namespace
{

int RoundHalfAwayFromZero(double value)
{
    return Core::SaturatingCast<int>(std::round(value));
}

} // namespace

// An enumeration whose text for values outside the list can be chosen.
class CParamTextEnumValueBuilderString::CEnumConverter : public CEnumToText
{
public:
    CEnumConverter() : CEnumToText(nullptr, 0, false) {}
    CEnumConverter(const CEnumConverter& other) = default;

    void ValueToText(double value, char** text) const override
    {
        if (text == nullptr)
            return;
        // The index stays a double, so a huge value cannot overflow an int. With three names
        // starting at 1, 3.4 gives index 2, a name, while 4 gives index 3 and the chosen text; NaN
        // fails both comparisons and gets that text too.
        const double index = std::round(value) - GetFirstValue();
        if (!m_hasOutOfBoundsText || (index >= 0.0 && index < GetItemCount()))
            CEnumToText::ValueToText(value, text);
        else
            *text = Detail::CopyText(m_outOfBoundsText.GetString());
    }
    IParamValueToText* Clone() const override { return new CEnumConverter(*this); }

    void SetOutOfBoundsText(const char* text)
    {
        m_outOfBoundsText.SetString(text != nullptr ? text : "");
        // A flag of its own lets an empty text count as a chosen one.
        m_hasOutOfBoundsText = true;
    }

private:
    Core::CCharString m_outOfBoundsText;
    bool m_hasOutOfBoundsText = false;
};

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* paramInfo,
                                                                   IParamValueToText* plainConverter)
    : m_enumConverter(new CEnumConverter()), m_plainConverter(plainConverter), m_paramInfo(paramInfo)
{
    if (m_paramInfo == nullptr)
        return;
    if (m_plainConverter != nullptr)
        m_paramInfo->SetValueToText(m_plainConverter, false);
    m_paramInfo->GetChangedEvent().Connect(&m_infoCommand);
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString()
{
    // Must come before the deletes: it clones the installed converter, which may be one of these
    // two.
    Disconnect();
    delete m_plainConverter;
    delete m_enumConverter;
}

void CParamTextEnumValueBuilderString::SetCaseSensitive(bool caseSensitive)
{
    m_enumConverter->SetCaseSensitive(caseSensitive);
}

void CParamTextEnumValueBuilderString::SetOutOfBoundsText(const char* text)
{
    m_enumConverter->SetOutOfBoundsText(text);
    Rebuild();
}

void CParamTextEnumValueBuilderString::Disconnect()
{
    if (m_paramInfo == nullptr)
        return;
    IParamInfo* info = m_paramInfo;
    // Detached first, so that installing the clone below cannot call back into this object.
    info->GetChangedEvent().Disconnect(&m_infoCommand);
    m_paramInfo = nullptr;
    // The description must not keep a converter that goes with this object.
    const IParamValueToText* installed = &info->GetValueToText();
    // A converter that someone else installed is left in place.
    if (installed == m_enumConverter || installed == m_plainConverter)
        info->SetValueToText(installed->Clone(), true);
}

const CEnumToText& CParamTextEnumValueBuilderString::GetEnumConverter() const
{
    return *m_enumConverter;
}

void CParamTextEnumValueBuilderString::StoreText(const char* text)
{
    // The base stores first because Rebuild reads the text back from the holder.
    CCaptureString::StoreText(text);
    Rebuild();
}

int CParamTextEnumValueBuilderString::GetFirstValueOfRange() const
{
    // Needs a description: Rebuild checks for one, and the event handler is connected only while
    // there is one.
    return RoundHalfAwayFromZero(m_paramInfo->GetMin());
}

void CParamTextEnumValueBuilderString::Rebuild()
{
    if (m_paramInfo == nullptr)
        return;
    const char* text = GetValueHolder().GetValue();
    m_enumConverter->SetItems(text, GetFirstValueOfRange());
    // The enumeration has already taken the empty list by now; on this path the maximum stays as
    // it was.
    if ((text == nullptr || text[0] == '\0') && m_plainConverter != nullptr)
    {
        m_paramInfo->SetValueToText(m_plainConverter, false);
        return;
    }
    m_paramInfo->SetValueToText(m_enumConverter, false);
    int separators = 0;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
    {
        if (*c == ';')
            ++separators;
    }
    // "Off;Low;High" has two separators, so a minimum of 1 gives a maximum of 3.
    m_paramInfo->SetMax(static_cast<double>(GetFirstValueOfRange()) + separators);
}

void CParamTextEnumValueBuilderString::OnParamInfoChanged()
{
    const int first = GetFirstValueOfRange();
    // Changes that keep the rounded minimum end here, including those Rebuild makes after
    // numbering the items.
    if (first != m_enumConverter->GetFirstValue())
        m_enumConverter->SetItems(GetValueHolder().GetValue(), first);
}

} // namespace Orvel::DataModel::Objects

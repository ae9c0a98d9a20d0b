#include "datamodel/description/ProductInfo.h"

#include <cstring>

namespace Orvel::DataModel::Objects
{

namespace
{

std::unique_ptr<char[]> CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

bool SameText(const char* a, const char* b)
{
    // Null equals only null: null against "" counts as a difference.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// The buffers hold "" for a null text.
const char* AsText(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

CProductInfo::CProductInfo(const char* vendor, const char* name, const char* version, const char* copyright,
                           const char* description)
    : CObjectInfo(name, description), m_version(CopyText(version)), m_copyright(CopyText(copyright))
{
    if (vendor != nullptr)
        m_vendor = vendor;
}

CProductInfo::CProductInfo(const IConstProductInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), m_version(CopyText(other.GetVersion())),
      m_copyright(CopyText(other.GetCopyright()))
{
    m_vendor = other.GetManufacturer();
    m_shortName = other.GetShortName();
}

CProductInfo::CProductInfo(const CProductInfo& other)
    : CProductInfo(static_cast<const IConstProductInfo&>(other))
{
}

CProductInfo::~CProductInfo() = default;

const char* CProductInfo::GetShortName() const
{
    const char* shortName = m_shortName.GetString();
    return shortName != nullptr && *shortName != '\0' ? shortName : GetName();
}

bool CProductInfo::Replace(std::unique_ptr<char[]>& field, const char* text)
{
    if (SameText(field.get(), text))
        return false;
    // The copy is made before the old buffer is freed, so the text may point into the field
    // itself.
    field = CopyText(text);
    return true;
}

void CProductInfo::SetVersion(const char* version)
{
    // The result is ignored, so setting an equal text still fires the event.
    Replace(m_version, version);
    NotifyChanged();
}

void CProductInfo::SetCopyright(const char* copyright)
{
    Replace(m_copyright, copyright);
    NotifyChanged();
}

void CProductInfo::CopyFrom(const IConstProductInfo& other)
{
    // Has to be asked before CopySilently, which overwrites the name and description compared
    // here.
    const bool describedAlike = HasSameNameAndDescription(other);
    const Runtime::IClonableNamedObjectsFactory* replaced = CopySilently(other);
    if (!describedAlike)
        NotifyChanged();
    if (Replace(m_copyright, other.GetCopyright()))
        NotifyChanged();
    if (Replace(m_version, other.GetVersion()))
        NotifyChanged();
    if (!SameText(m_vendor.GetString(), AsText(other.GetManufacturer())))
    {
        m_vendor = other.GetManufacturer();
        NotifyChanged();
    }
    // The other's short name as read, so a product without one gives its name.
    if (!SameText(GetShortName(), AsText(other.GetShortName())))
    {
        // Skipped when neither side has a short name of its own: once the other's name "Amp" is
        // copied, both getters answer "Amp" and m_shortName stays empty.
        m_shortName = other.GetShortName();
        NotifyChanged();
    }
    NotifyChanged();
    // Kept alive until the last event has fired, so a listener still holding the old metadata
    // during the events does not meet a deleted object.
    delete replaced;
}

} // namespace Orvel::DataModel::Objects

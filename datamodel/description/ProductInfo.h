#pragma once

// The plain, editable product description that the about dialog and the
// network-device settings dialog hold and fill from another description, so
// that their skins can show the product's name, maker, version and copyright.

#include "core/strings/CharString.h"
#include "datamodel/description/FilterProductInfo.h"

#include <memory>

namespace Orvel::DataModel::Objects
{

class CProductInfo : public CObjectInfo, public virtual IConstProductInfo
{
public:
    // Every argument may be null: texts are copied, the short name starts empty.
    explicit CProductInfo(const char* vendor = nullptr, const char* name = nullptr,
                          const char* version = nullptr, const char* copyright = nullptr,
                          const char* description = nullptr);
    // Name, description and a clone of the other's metadata, and what its four
    // product getters answer: the short name is therefore the other's name when
    // it has none of its own.
    explicit CProductInfo(const IConstProductInfo& other);
    CProductInfo(const CProductInfo& other);
    CProductInfo& operator=(const CProductInfo&) = delete;
    ~CProductInfo() override;

    // Replace the text (null clears it) and fire the changed event.
    void SetVersion(const char* version);
    void SetCopyright(const char* copyright);

    // Takes over the other's name, description, metadata, copyright, version,
    // vendor and short name. The changed event fires once for each part that
    // changes and once more at the end; the replaced metadata is deleted last.
    void CopyFrom(const IConstProductInfo& other);
    using CObjectInfo::CopyFrom;

    // "" when unset.
    const char* GetManufacturer() const override { return m_vendor.GetString(); }
    // The name when no short name is set.
    const char* GetShortName() const override;
    // Null when unset.
    const char* GetVersion() const override { return m_version.get(); }
    const char* GetCopyright() const override { return m_copyright.get(); }

private:
    // Replaces an owned text; true when it differed.
    static bool Replace(std::unique_ptr<char[]>& field, const char* text);

    Core::CCharString m_vendor;
    Core::CCharString m_shortName;
    std::unique_ptr<char[]> m_version;
    std::unique_ptr<char[]> m_copyright;
};

} // namespace Orvel::DataModel::Objects

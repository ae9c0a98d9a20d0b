#pragma once

// Who made a processor or plug-in: name, maker, short name, version, copyright,
// description and category. Every processor returns one; each program has one
// global description for itself.

#include "core/strings/CharString.h"
#include "core/threads/EventProvider.h"
#include "datamodel/description/ObjectInfo.h"

namespace Orvel::DataModel::Objects
{

// The name and description of the IConstObjectInfo base are the product name
// and the product's description text.
class IConstProductInfo : public virtual IConstObjectInfo
{
public:
    // Every text getter returns a pointer owned by the description, valid until
    // the text changes; never null, except that the plain editable description
    // (CProductInfo) answers null for a version or copyright it does not have.
    virtual const char* GetManufacturer() const = 0;
    // The maker's name under the name the about and settings dialogs use.
    const char* GetVendor() const { return GetManufacturer(); }
    // The product name when no short name is set.
    virtual const char* GetShortName() const = 0;
    virtual const char* GetVersion() const = 0;
    virtual const char* GetCopyright() const = 0;

    ~IConstProductInfo() override = default;
};

} // namespace Orvel::DataModel::Objects

namespace Orvel::Audio::DSP
{

// Category codes shared by built-in processors and hosted plug-ins.
enum EFilterCategory : int
{
    kCategoryEffect = 0,
    kCategoryInstrument = 1,
    kCategoryAnalyzer = 3,
    kCategoryDynamics = 4,
    kCategoryFilter = 6,
    kCategoryDistortion = 7,
    kCategoryDelay = 8,
    kCategoryReverb = 9,
    kCategoryModulation = 10,
    kCategoryGenerator = 12,
    kCategoryNotSpecified = 13,
    kCategoryOther = 14,
};

class IConstFilterProductInfo : public virtual DataModel::Objects::IConstProductInfo,
                                public virtual DataModel::IConstObjectInfo
{
public:
    // One of EFilterCategory (other values are carried as they are).
    virtual int GetCategory() const = 0;

    ~IConstFilterProductInfo() override = default;
};

// The changed event of a product description (GetChangedEvent) is its own: the
// product setters and CopyFrom notify it. SetName and SetDescription of the
// object-description base notify the base's provider only.
class CFilterProductInfo : public DataModel::CObjectInfo, public virtual IConstFilterProductInfo
{
public:
    // Texts are copied, null giving ""; nothing is notified.
    explicit CFilterProductInfo(const char* manufacturer = nullptr, const char* name = nullptr,
                                const char* version = nullptr, const char* copyright = nullptr,
                                const char* description = nullptr, int category = kCategoryNotSpecified,
                                const char* shortName = nullptr);
    // Both copy through CopyFrom, so an empty short name of the source becomes
    // the source's product name here.
    CFilterProductInfo(const CFilterProductInfo& other);
    explicit CFilterProductInfo(const IConstFilterProductInfo& other);
    // A copy through CopyFrom.
    CFilterProductInfo& operator=(const CFilterProductInfo& other);
    ~CFilterProductInfo() override;

    // Name, description and a clone of the metadata (silently), then copyright,
    // manufacturer, short name (as read through GetShortName), version and
    // category, notifying once for each field that differs, then once more.
    // The replaced metadata is deleted last.
    void CopyFrom(const IConstFilterProductInfo& other);
    void CopyFrom(const CFilterProductInfo& other);
    using CObjectInfo::CopyFrom;

    // Each does nothing when the value equals the current one (null reads as "");
    // otherwise stores it and notifies once. The short name has no setter.
    void SetManufacturer(const char* manufacturer);
    void SetVersion(const char* version);
    void SetCopyright(const char* copyright);
    void SetCategory(int category);

    const char* GetManufacturer() const override { return m_manufacturer.GetString(); }
    const char* GetShortName() const override;
    const char* GetVersion() const override { return m_version.GetString(); }
    const char* GetCopyright() const override { return m_copyright.GetString(); }
    int GetCategory() const override { return m_category; }
    Core::IEventProvider& GetChangedEvent() const override { return m_productChanged; }

private:
    // Assigns the text and notifies when it differs.
    void AssignText(Core::CCharString& field, const char* text);

    Core::CCharString m_manufacturer;
    Core::CCharString m_shortName;
    Core::CCharString m_version;
    Core::CCharString m_copyright;
    int m_category = kCategoryNotSpecified;
    mutable Core::CEventProvider m_productChanged;
};

// The category that a hosted VST3 plug-in's sub-category text gives: the first
// matching prefix of "Fx|Analyzer", "Fx|Dynamics", "Fx|Filter",
// "Fx|Distortion", "Fx|Delay", "Fx|Reverb", "Fx|Modulation", "Instrument",
// "Fx|Generator", "Fx"; any other text (null included) gives kCategoryOther.
int GetCategoryFromVST3SubCategories(const char* subCategories);

// The category that a hosted VST2 plug-in's category number and flags give;
// the synthesizer flag bit 0x100 makes any category an instrument.
int GetCategoryFromVST2Category(int vst2Category, int flags);

} // namespace Orvel::Audio::DSP

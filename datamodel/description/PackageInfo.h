#pragma once

// Under which names a plug-in's files live: maker, package and, for a product
// inside another product's package, that product's name. A product that is its
// own package leaves the product name empty.

#include "core/strings/CharString.h"

namespace Orvel::Audio::Plugin
{

class IPackageInfo
{
public:
    // Pointers owned by the object, never null ("" when empty).
    virtual const char* GetManufacturer() const = 0;
    virtual const char* GetPackageName() const = 0;
    virtual const char* GetProductName() const = 0;

    virtual ~IPackageInfo() = default;
};

class CPackageInfo : public IPackageInfo
{
public:
    // Copies the texts; null gives "".
    CPackageInfo(const char* manufacturer = nullptr, const char* packageName = nullptr,
                 const char* productName = nullptr);

    // Manufacturer, package name and product name from the other's getters.
    void CopyFrom(const IPackageInfo& other);

    const char* GetManufacturer() const override { return m_manufacturer.GetString(); }
    const char* GetPackageName() const override { return m_packageName.GetString(); }
    const char* GetProductName() const override { return m_productName.GetString(); }

private:
    Core::CCharString m_manufacturer;
    Core::CCharString m_packageName;
    Core::CCharString m_productName;
};

} // namespace Orvel::Audio::Plugin

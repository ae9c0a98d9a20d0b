#include "datamodel/description/PackageInfo.h"

namespace Orvel::Audio::Plugin
{

CPackageInfo::CPackageInfo(const char* manufacturer, const char* packageName, const char* productName)
    : m_manufacturer(manufacturer), m_packageName(packageName), m_productName(productName)
{
}

void CPackageInfo::CopyFrom(const IPackageInfo& other)
{
    if (&other == this)
        return;
    m_manufacturer = other.GetManufacturer();
    m_packageName = other.GetPackageName();
    m_productName = other.GetProductName();
}

} // namespace Orvel::Audio::Plugin

#pragma once

// The identity of each of the two programs: the values from which a program
// builds its global product and package descriptions at start-up.

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/PackageInfo.h"

namespace Orvel::Audio::DSP
{

struct CProductIdentity
{
    const char* manufacturer;
    const char* name;
    const char* version;
    const char* copyright;
    const char* description;
    int category;
    const char* shortName;
    // The package names: manufacturer, package, product inside the package.
    const char* packageManufacturer;
    const char* packageName;
    const char* packageProductName;
};

// The guitar amplifier simulator.
const CProductIdentity& GetGritboxIdentity();
// The network audio receiver.
const CProductIdentity& GetTidewellIdentity();

CFilterProductInfo MakeProductInfo(const CProductIdentity& identity);
Plugin::CPackageInfo MakePackageInfo(const CProductIdentity& identity);

} // namespace Orvel::Audio::DSP

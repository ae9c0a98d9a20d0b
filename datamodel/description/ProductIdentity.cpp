/*
 * Holds one constant identity per program and turns an identity into product and package
 * description objects, returned by value. The getters hand out references to static constants,
 * valid for the whole run.
 */
#include "datamodel/description/ProductIdentity.h"

namespace Orvel::Audio::DSP
{

namespace
{
// Values are matched to fields by position, so their order must follow CProductIdentity.
constexpr CProductIdentity kGritbox = {
    "Zentrik", "Gritbox", "2.0", "Copyright (c) 2012-2024 Zentrik", "", kCategoryDistortion, "ZT Gritbox",
    "Zentrik", "Gritbox", "",
};

constexpr CProductIdentity kTidewell = {
    "Zentrik", "Tidewell", "1.31", "Copyright (c) 2016-2024 Zentrik", "", kCategoryInstrument, "ZT Tidewell",
    "Zentrik", "Tidewell", "",
};
} // namespace

const CProductIdentity& GetGritboxIdentity()
{
    return kGritbox;
}

const CProductIdentity& GetTidewellIdentity()
{
    return kTidewell;
}

CFilterProductInfo MakeProductInfo(const CProductIdentity& identity)
{
    // Six of the seven arguments are plain texts, so swapping two would still compile.
    return CFilterProductInfo(identity.manufacturer, identity.name, identity.version, identity.copyright,
                              identity.description, identity.category, identity.shortName);
}

Plugin::CPackageInfo MakePackageInfo(const CProductIdentity& identity)
{
    return Plugin::CPackageInfo(identity.packageManufacturer, identity.packageName, identity.packageProductName);
}

} // namespace Orvel::Audio::DSP

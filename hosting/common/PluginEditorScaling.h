#pragma once

// The facet of a hosted plug-in's property value that tells whether its editor is
// created scaled by the system (the value's "autoScaleEditor" option). The editor
// window hands the flag on; on X there is one scale (1.0), so it changes nothing there.

#include "core/TypeInfo.h"

namespace Orvel::Audio::Hosting
{

class IPluginEditorScaling
{
public:
    virtual bool GetAutoScale() const = 0;

protected:
    ~IPluginEditorScaling() = default;
};

} // namespace Orvel::Audio::Hosting

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::Hosting::IPluginEditorScaling, "IPluginEditorScaling",
                        "{14377BD3-DEBC-4D60-BB7D-88B3D99E4930}");

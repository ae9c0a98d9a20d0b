#pragma once

// The editor-scaling option of a hosted plug-in's property value: whether the
// plug-in's editor is created scaled by the system. Answered by the values of
// the plug-in formats that have the option; a change re-creates the plug-in.

#include "core/objects/TypeInfo.h"

namespace Orvel::Audio::PluginHost
{

class IPluginEditorScaling
{
public:
    virtual bool GetAutoScale() const = 0;
    virtual void SetAutoScale(bool autoScale) = 0;

    virtual ~IPluginEditorScaling() = default;
};

} // namespace Orvel::Audio::PluginHost

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::PluginHost::IPluginEditorScaling, "IPluginEditorScaling",
                        "{14377BD3-DEBC-4D60-BB7D-88B3D99E4930}");

#pragma once

// The load handler of one custom input property, shared by the plug-in
// model's sources: the model keeps one per property, watching the property's
// values through a view of it.

#include "datamodel/persistence/CustomPropertySerializers.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/ModelObjectViews.h"

namespace Orvel::Audio::Plugin
{

class CAudioPluginInternalsBase::CPropertyLoad
{
public:
    CPropertyLoad(CInputPropertyView::Element& element, System::IThreadInvoker* invoker)
        : view(element), handler(view, invoker)
    {
    }
    CInputPropertyView view;
    DataModel::CCustomPropertyDelayLoadHandler handler;
};

} // namespace Orvel::Audio::Plugin

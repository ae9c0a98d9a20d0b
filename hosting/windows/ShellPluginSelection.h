#pragma once

// Choosing one plug-in of a module that holds several (a shell): every
// plug-in the iterator gives is copied; one is taken at once, several are
// offered in a modal drop-down dialog.

#include "hosting/common/PluginPropertyValueFactory.h"
#include "platform/winui/api/winui.h"

namespace Orvel::Audio::Hosting
{

// The chosen plug-in's factory (owned by the caller), or null: no plug-in, the
// dialog cancelled or closed without a choice. The dialog's owner is `parent`,
// else the last active popup of the active window. Every copy not returned is
// deleted. `formatName` ("VST", "VST3") starts the dialog's title. GUI thread.
IAudioPluginPropertyValueFactory* SelectShellPlugin(WinUi::HWND parent, IPluginFactoryIterator& iterator,
                                                    const char* formatName);

} // namespace Orvel::Audio::Hosting

/*
 * Clones every factory the iterator gives into a vector of unique_ptr, then releases at most one
 * of them to the caller. The vector's destructor deletes the remaining copies on each way out.
 */
#include "hosting/windows/ShellPluginSelection.h"

#include "gui/dialogs/DropDownDialog.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::Hosting
{

IAudioPluginPropertyValueFactory* SelectShellPlugin(WinUi::HWND parent, IPluginFactoryIterator& iterator,
                                                    const char* formatName)
{
    std::vector<std::unique_ptr<IAudioPluginPropertyValueFactory>> plugins;
    for (iterator.First(); !iterator.IsEnd(); iterator.Next())
        plugins.emplace_back(iterator.GetCurrent().Clone());
    if (plugins.empty())
        return nullptr;
    if (plugins.size() == 1)
        return plugins.front().release();

    GUI::Dialogs::CDropDownDialog dialog;
    const std::string title = std::string(formatName != nullptr ? formatName : "") + " Plug-In Shell - Select";
    dialog.SetTitle(title.c_str());
    dialog.SetLabel("Please select the plug-in to insert:");
    // Items go in vector order, so the index the dialog reports serves for `plugins` too: 1 picks
    // the second name and returns plugins[1].
    for (const auto& plugin : plugins)
        dialog.AddItem(plugin->GetName());
    // Starts outside the valid range, so a dialog that ends without setting it yields null.
    int selected = -1;
    const WinUi::HWND owner = parent != nullptr ? parent : GUI::GetActivePopupWindow();
    if (!dialog.Create(owner) || !dialog.RunModal(&selected) || selected < 0 ||
        selected >= static_cast<int>(plugins.size()))
        return nullptr;
    // The others go with the list.
    return plugins[static_cast<std::size_t>(selected)].release();
}

} // namespace Orvel::Audio::Hosting

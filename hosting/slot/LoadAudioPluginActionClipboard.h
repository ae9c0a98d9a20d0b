#pragma once

// What a slot copy puts on the clipboard besides the plug-in value, and how the
// paste commands read it back: the custom name as raw text with its zero byte,
// and the list of mapped parameter indexes. Clipboard content may come from
// another program, so every read checks sizes and counts.

#include "core/system/Clipboard.h"

#include <string>
#include <vector>

namespace Orvel::Audio::PluginHost
{

// The format of the custom name: "_ZentrikAudio_-[PluginName]-{A4DF3AE3-...}".
std::string SlotClipboardNameFormat();
// The name up to its first zero byte (or the end of the data); "" without one.
std::string ReadSlotClipboardName(System::IClipboard& clipboard);
// The parameter map's name in the object clipboard, with no type identifier.
constexpr const char kSlotParamsMapName[] = "PluginParamsMap";
// Makes the process know the formats of a slot copy. The desktop clipboard only
// takes over the formats it knows when another program owns the content, so a
// copy made in another instance pastes only once these names are known.
void RegisterSlotClipboardFormats();
// The mapped parameter indexes; false when there are none or they cannot be read.
bool ReadSlotClipboardParamsMap(System::IClipboard& clipboard, std::vector<int>& indexes);

} // namespace Orvel::Audio::PluginHost

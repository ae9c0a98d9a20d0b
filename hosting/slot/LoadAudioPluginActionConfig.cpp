// The slot's attributes, read once when the skin's model section is built.

#include "hosting/slot/LoadAudioPluginAction.h"

#include "core/objects/NamedAttributes.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Orvel::Audio::PluginHost
{

// Only the exact texts "false" and "0" read as false. An attribute that is present with any other
// text, including "" or "False", reads as true, and the fallback serves a missing attribute alone.
bool ReadSlotBool(const char* text, bool fallback)
{
    if (text == nullptr)
    {
        return fallback;
    }
    return std::strcmp(text, "false") != 0 && std::strcmp(text, "0") != 0;
}

// Tries a number first and the words "true" and "false" second. "12" gives 12, "12px" also gives
// 12 because parsing stops at the first non-digit, "true" gives 1, and "" or "abc" gives the
// fallback.
int ReadSlotInt(const char* text, int fallback)
{
    if (text == nullptr)
    {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // strtol leaves end at the start of the text when it converts nothing, which tells a real "0"
    // apart from text that is no number.
    if (end != text)
    {
        return static_cast<int>(value);
    }
    if (std::strcmp(text, "true") == 0)
    {
        return 1;
    }
    if (std::strcmp(text, "false") == 0)
    {
        return 0;
    }
    return fallback;
}

// Empty entries are kept, so the entries after them hold their positions: "a;;b" gives "a", "",
// "b", and "a;" gives "a", "".
std::vector<std::string> SplitSlotList(const char* text)
{
    std::vector<std::string> entries;
    // Without this test an empty attribute would yield a list with one empty entry instead of an
    // empty list.
    if (text == nullptr || *text == '\0')
    {
        return entries;
    }
    const char* start = text;
    // The loop has no end condition because the terminator must still pass through the body, where
    // it closes the last entry before the break.
    for (const char* at = text;; ++at)
    {
        if (*at == ';' || *at == '\0')
        {
            entries.emplace_back(start, static_cast<size_t>(at - start));
            if (*at == '\0')
            {
                break;
            }
            start = at + 1;
        }
    }
    return entries;
}

// Takes the index from the digits behind the prefix: "dsp.input_property3.rw" becomes "3.rw" and
// gives 3, while a bare "dsp.input_property" leaves nothing to parse and gives -1.
int DeriveSlotMappingIndex(const std::string& pluginPropertyId)
{
    static constexpr const char kPrefix[] = "dsp.input_property";
    std::string rest = pluginPropertyId;
    // Each pass searches again from the beginning, so the loop ends once no occurrence of the
    // prefix is left anywhere in the text.
    for (size_t at = rest.find(kPrefix); at != std::string::npos; at = rest.find(kPrefix))
    {
        // sizeof counts the terminating zero of the array, hence the minus one.
        rest.erase(at, sizeof(kPrefix) - 1);
    }
    // Reading the rest as a number: ".rw" after the digits is ignored, a rest
    // without leading digits gives no index.
    char* end = nullptr;
    const long value = std::strtol(rest.c_str(), &end, 10);
    return end != rest.c_str() ? static_cast<int>(value) : -1;
}

namespace
{

// A missing attribute leaves the target as it was, but a present empty one overwrites it with "".
// ReadSlotTextOrDefault differs in just that case.
void ReadSlotText(const Core::IConstNamedAttributes& attributes, const char* name, std::string& target)
{
    if (const char* value = attributes.GetValue(name))
    {
        target = value;
    }
}

// Missing or empty both keep the default.
void ReadSlotTextOrDefault(const Core::IConstNamedAttributes& attributes, const char* name, std::string& target)
{
    const char* value = attributes.GetValue(name);
    if (value != nullptr && *value != '\0')
    {
        target = value;
    }
}

} // namespace

// Text fields without an attribute keep what they held before, so the defaults come from a freshly
// constructed config. The lists, the flags and mappingIndex are assigned on every call, whether or
// not their attributes exist.
void CLoadAudioPluginConfig::Read(const Core::IConstNamedAttributes& attributes)
{
    ReadSlotText(attributes, "plugin_property_id", pluginPropertyId);
    // The two parameter ids read with ReadSlotTextOrDefault have defaults that an empty attribute
    // must not wipe out.
    ReadSlotTextOrDefault(attributes, "sample_rate_param_id", sampleRateParamId);
    ReadSlotTextOrDefault(attributes, "max_block_size_param_id", maxBlockSizeParamId);
    // -1 stands for no mapping index; the context menu leaves out its "Params Map" sub-menu for
    // that value.
    mappingIndex = ReadSlotInt(attributes.GetValue("plugin_param_mapping_index"), -1);
    ReadSlotText(attributes, "plugin_name_string_id", nameStringId);
    ReadSlotText(attributes, "plugin_custom_name_string_id", customNameStringId);
    ReadSlotText(attributes, "plugin_error_param_id", errorParamId);
    ReadSlotText(attributes, "plugin_bypass_param_id", bypassParamId);
    ReadSlotText(attributes, "plugin_show_editor_param_id", showEditorParamId);
    ReadSlotText(attributes, "plugin_editor_h_position_param_id", editorHPositionParamId);
    ReadSlotText(attributes, "plugin_editor_v_position_param_id", editorVPositionParamId);
    ReadSlotText(attributes, "plugin_loaded_param_id", loadedParamId);
    ReadSlotText(attributes, "track_plugin_undo_param_id", trackUndoParamId);
    trackUndo = ReadSlotBool(attributes.GetValue("track_plugin_undo"), true);
    ReadSlotText(attributes, "plugin_color_id", colorId);
    ReadSlotText(attributes, "always_on_top_param_id", alwaysOnTopParamId);
    ReadSlotText(attributes, "vst_path_string_id", vstPathStringId);
    ReadSlotText(attributes, "message_string_id", messageStringId);
    ReadSlotText(attributes, "param_mapping_property_id", paramMappingPropertyId);
    ReadSlotText(attributes, "midi_routing_property_id", midiRoutingPropertyId);
    ReadSlotText(attributes, "display_prefix", displayPrefix);
    ReadSlotText(attributes, "generic_editor_skin_path", genericEditorSkinPath);
    enableCopyPaste = ReadSlotBool(attributes.GetValue("enable_copy_paste"), true);
    ReadSlotText(attributes, "copy_paste_extra_object_id", copyPasteExtraObjectId);
    ReadSlotText(attributes, "extra_menu_actions_ids", extraMenuActionsIds);
    ReadSlotText(attributes, "extra_menu_checked_params_ids", extraMenuCheckedParamsIds);
    ReadSlotText(attributes, "scanner_output_path", scannerOutputPath);
    ReadSlotText(attributes, "no_plugin_string", noPluginString);
    mappingParametersIds = SplitSlotList(attributes.GetValue("mapping_parameters_ids"));
    mappingNamesStringsIds = SplitSlotList(attributes.GetValue("mapping_parameters_names_strings_ids"));
    mappingEnabledParamIds = SplitSlotList(attributes.GetValue("mapping_enabled_param_ids"));
    midiInputPorts = SplitSlotList(attributes.GetValue("midi_input_ports"));
    midiOutputPorts = SplitSlotList(attributes.GetValue("midi_output_ports"));
    // Presence alone counts here: an empty load_save_object_id still sets the flag.
    hasLoadSave = attributes.GetValue("load_save_object_id") != nullptr;
}

// Builds a slot in a fixed order: the config is read from the attributes and applied with
// Configure before CreatePresetFiles runs on the slot. The new slot is handed to the caller as a
// raw pointer, and nothing here keeps a reference to it.
AppEngine::ICustomAction* CLoadAudioPluginActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    auto* slot = new CLoadAudioPluginAction(m_hostLock, m_hostNotifier);
    CLoadAudioPluginConfig config;
    config.Read(attributes);
    slot->Configure(config);
    slot->CreatePresetFiles(attributes, GetMessageLog());
    return slot;
}

} // namespace Orvel::Audio::PluginHost

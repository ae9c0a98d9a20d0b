// The host callback every hosted VST 2 effect calls, from any thread. The
// adapter is found in the effect's first host-reserved field; before it is
// attached and complete the not-ready answers are given and nothing is
// dereferenced.

#include "hosting/vst2/VSTEditorAdapter.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"

#include <cstring>

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;

namespace
{

constexpr intptr_t kVSTHostVersion = 2400;
constexpr intptr_t kVSTHostVendorVersion = 1000;

// The host's texts: at most 63 characters, terminated.
void CopyVSTHostText(void* target, const char* text)
{
    if (target == nullptr)
        return;
    char* out = static_cast<char*>(target);
    // strncpy adds no terminator when the text fills all 63 characters, hence the explicit 0
    // below. It pads a shorter text with zeros, so the target needs 64 bytes whatever the length.
    std::strncpy(out, text, 63);
    out[63] = 0;
}

bool VSTHostCanDo(CVSTPluginAdapter* adapter, const char* text)
{
    if (text == nullptr)
        return false;
    // Asking is itself a signal: it ends size polling when an editor exists. The answer is yes
    // even without one.
    if (std::strcmp(text, "sizeWindow") == 0)
    {
        if (adapter != nullptr)
            if (CVSTEditorAdapter* editor = adapter->GetEditorAdapter())
                editor->StopSizePolling();
        return true;
    }
    static const char* const kAnswered[] = {"sendVstEvents",    "sendVstMidiEvent", "receiveVstMidiEvent",
                                            "receiveVstEvents", "shellCategory",    "sendVstTimeInfo"};
    for (const char* known : kAnswered)
        if (std::strcmp(text, known) == 0)
            return true;
    return false;
}

} // namespace

intptr_t VSTHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer, float option)
{
    (void)option;
    auto* attached = effect != nullptr ? static_cast<CVSTPluginAdapter*>(effect->hostReserved1) : nullptr;
    CVSTPluginAdapter* adapter = attached != nullptr && attached->IsReady() ? attached : nullptr;
    switch (opcode)
    {
    case audioMasterAutomate:
        if (adapter != nullptr)
        {
            // The index comes from the effect, so it is checked before it selects an adapter. The
            // value in option is not used: OnValueChanged reads the parameter back, and ignores an
            // echo of a value being set on this thread. SetValue also reports through this case,
            // after its setParameter call has ended, which is how its event fires.
            CVSTHostParamsAdapter& params = adapter->GetVSTProcessor().GetParamsAdapter();
            if (index >= 0 && index < params.GetCount())
                params.GetAdapter(index).OnValueChanged();
        }
        return 0;
    case audioMasterVersion:
        return kVSTHostVersion;
    case audioMasterCurrentId:
        return GetCurrentVSTShellID();
    case audioMasterGetTime:
        // The record's address travels as the integer result; 0 means no time information.
        return adapter != nullptr ? reinterpret_cast<intptr_t>(adapter->GetVSTProcessor().GetTimeInfoRecord()) : 0;
    case audioMasterProcessEvents:
        if (adapter == nullptr)
            return 0;
        return adapter->GetVSTProcessor().OnEffectEvents(static_cast<const CVSTEvents*>(pointer)) ? 1 : 0;
    case audioMasterSizeWindow:
        if (adapter != nullptr)
            if (CVSTEditorAdapter* editor = adapter->GetEditorAdapter())
            {
                // Polling ends first, because a later Idle would otherwise ask for the rectangle
                // again and could replace the size requested here. Width arrives in index and
                // height in value.
                editor->StopSizePolling();
                editor->SetSize(index, static_cast<int>(value));
            }
        return 1;
    case audioMasterGetSampleRate:
        // The result is an integer, so a fraction is cut off: 48000.7 is told as 48000.
        return adapter != nullptr ? static_cast<intptr_t>(static_cast<float>(adapter->GetVSTProcessor().GetSampleRate()))
                                  : 44100;
    case audioMasterGetBlockSize:
        // 512 is told only until the adapter is ready; after that an unconfigured size is told as
        // 1024.
        return adapter != nullptr ? adapter->GetVSTProcessor().GetBlockSizeForEffect() : 512;
    case audioMasterGetCurrentProcessLevel:
        return adapter != nullptr ? adapter->GetVSTProcessor().GetProcessLevel() : 0;
    // 1: the text was written (0 would tell the effect to ignore the buffer).
    case audioMasterGetVendorString:
        CopyVSTHostText(pointer, "Zentrik");
        return pointer != nullptr ? 1 : 0;
    case audioMasterGetProductString:
        CopyVSTHostText(pointer, "Zentrik's VST Host");
        return pointer != nullptr ? 1 : 0;
    case audioMasterGetVendorVersion:
        return kVSTHostVendorVersion;
    case audioMasterCanDo:
        // An unknown question gets 0, which in VST 2 means "don't know" rather than a definite no
        // (-1).
        return VSTHostCanDo(adapter, static_cast<const char*>(pointer)) ? 1 : 0;
    case audioMasterGetLanguage:
        return 1;
    case audioMasterUpdateDisplay:
        // On the audio thread this only hands the call over; elsewhere the descriptions are read
        // again before it returns.
        if (adapter != nullptr)
            adapter->GetVSTProcessor().GetParamsAdapter().OnUpdateDisplay();
        return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        // OnEffectGesture checks the index and tells the two opcodes apart. Capture and Release
        // come through here too, and look at the captured flag afterwards to see whether the
        // gesture was already handled.
        if (adapter != nullptr)
            adapter->GetVSTProcessor().GetParamsAdapter().OnEffectGesture(opcode, index);
        return 0;
    case audioMasterIOChanged:
        // Nothing to run on any thread: channel counts and latency are read
        // from the effect where they are used.
        return 0;
    // Opcodes without a case, and unknown ones, get 0.
    default:
        return 0;
    }
}

} // namespace Orvel::Audio::VSTHost

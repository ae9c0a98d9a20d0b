/*
 * Loads a VST 2 module and wraps its effect as a framework plugin, from opening to closing.
 * LoadVSTPlugin loads the module, calls its entry and hands both results to a CVSTPluginAdapter,
 * which opens the effect, builds the processor, bank file, presets and optional editor on it, and
 * reads its description. Extension support is agreed by a short exchange whose version decides
 * whether the state lock is offered. The destructor undoes this in an order that keeps the effect
 * open until effClose and its module loaded until after that.
 */
#include "hosting/vst2/VSTPluginAdapter.h"

#include "hosting/common/HostedText.h"
#include "hosting/vst2/VSTEditorAdapter.h"
#include "hosting/vst2/VSTLoader.h"
#include "platform/vst2/VST2Extensions.h"

#include <cstring>
#include <memory>
#include <string>

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;

namespace
{

// Text answers of the effect go into zeroed buffers one byte longer than the
// size asked, whose last byte stays 0.
std::string AskVSTAdapterText(AEffect* effect, int opcode, std::size_t size)
{
    std::unique_ptr<char[]> buffer(new char[size + 1]());
    effect->dispatcher(effect, opcode, 0, 0, buffer.get(), 0.0f);
    buffer[size] = 0;
    return Hosting::MakeHostedTextUTF8(buffer.get());
}

int CategoryCodeOfVST(intptr_t category)
{
    switch (category)
    {
    case kPlugCategUnknown:
        return DSP::kCategoryNotSpecified;
    case kPlugCategEffect:
        return DSP::kCategoryEffect;
    case kPlugCategSynth:
        return DSP::kCategoryInstrument;
    case kPlugCategAnalysis:
        return DSP::kCategoryAnalyzer;
    case kPlugCategMastering:
        return DSP::kCategoryDynamics;
    case kPlugCategRoomFx:
        return DSP::kCategoryReverb;
    case kPlugCategGenerator:
        return DSP::kCategoryGenerator;
    default:
        return DSP::kCategoryOther;
    }
}

} // namespace

// The name is asked afresh each time into m_name, so the returned text lasts until the next call
// on this preset.
const char* CVSTPreset::GetName() const
{
    std::memset(m_name, 0, sizeof(m_name));
    m_effect->dispatcher(m_effect, effGetProgramNameIndexed, m_index, 0, m_name, 0.0f);
    m_name[sizeof(m_name) - 1] = 0;
    return m_name;
}

bool CVSTPreset::Load()
{
    // The count is read at load time, since the effect may have changed it after the presets were
    // made.
    if (m_index >= m_effect->numPrograms)
        return false;
    m_changes->SetProgram(m_index);
    return true;
}

CVSTPluginAdapter::CVSTPluginAdapter(AEffect* effect, Hosting::ModuleHandle module, const char* fallbackName)
    : m_productInfo(nullptr, nullptr, nullptr, nullptr, nullptr, DSP::kCategoryNotSpecified), m_module(module),
      m_effect(effect)
{
    // Set before effOpen, because an effect may call the host back while it opens.
    m_effect->hostReserved1 = this;
    m_effect->hostReserved2 = nullptr;
    m_effect->dispatcher(m_effect, effOpen, 0, 0, nullptr, 0.0f);
    m_processor = std::make_unique<CVSTAudioProcessor>(m_effect, VSTHostCallback);
    m_bankFile = std::make_unique<CVSTPresetFile>(m_effect, m_processor.get());
    m_ready = true;
    ReadDescription(fallbackName);
    const int programs = std::max(m_effect->numPrograms, 0);
    m_presets.reserve(static_cast<std::size_t>(programs));
    for (int i = 0; i < programs; ++i)
        m_presets.emplace_back(i, m_effect, *m_processor);
    // Comes before the editor, whose constructor takes the agreed version.
    NegotiateExtensions();
    if ((m_effect->flags & effFlagsHasEditor) != 0)
        m_editor = std::make_unique<CVSTEditorAdapter>(m_effect, m_extensionsVersion);
}

CVSTPluginAdapter::~CVSTPluginAdapter()
{
    // The report loop may be reading a handed-over value from the effect: it
    // must be done with it before the effect closes.
    m_processor->GetParamsAdapter().GetReports().Stop();
    m_processor->EndProcessing();
    // From here on, callbacks made while the editor and the effect close find no adapter in the
    // effect.
    m_effect->hostReserved1 = nullptr;
    m_editor.reset();
    m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
    // The effect's code lives in the module, so it is unloaded after effClose has returned.
    Hosting::FreeModule(m_module);
}

void CVSTPluginAdapter::ReadDescription(const char* fallbackName)
{
    std::string name = AskVSTAdapterText(m_effect, effGetEffectName, 256);
    if (name.empty())
        name = fallbackName != nullptr ? fallbackName : "";
    m_productInfo.SetName(name.c_str());
    const std::string vendor = AskVSTAdapterText(m_effect, effGetVendorString, 256);
    m_productInfo.SetManufacturer(vendor.c_str());
    m_productInfo.SetCopyright(vendor.c_str());
    const std::string product = AskVSTAdapterText(m_effect, effGetProductString, 256);
    m_productInfo.SetDescription(product.c_str());
    int category = CategoryCodeOfVST(m_effect->dispatcher(m_effect, effGetPlugCategory, 0, 0, nullptr, 0.0f));
    // The synth flag outranks the reported category: a synth that reports kPlugCategEffect is
    // still listed as an instrument.
    if ((m_effect->flags & effFlagsIsSynth) != 0)
        category = DSP::kCategoryInstrument;
    m_productInfo.SetCategory(category);
}

intptr_t CVSTPluginAdapter::CallExtension(int option, int valueSize, void* pointer) const
{
    // The effect gets the address of this copy, so a size it writes back is dropped.
    int size = valueSize;
    return m_effect->dispatcher(m_effect, effVendorSpecific, ORVEL_VST2_EXTENSIONS_MAGIC,
                                reinterpret_cast<intptr_t>(&size), pointer, static_cast<float>(option));
}

void CVSTPluginAdapter::NegotiateExtensions()
{
    const intptr_t answer =
        m_effect->dispatcher(m_effect, effCanDo, 0, 0, const_cast<char*>("hasZentrikExtensions"), 0.0f);
    if (answer != ORVEL_VST2_EXTENSIONS_MAGIC)
        return;
    int version = 0;
    if (CallExtension(kVstExtGetVersion, 4, &version) != ORVEL_VST2_EXTENSIONS_MAGIC)
        return;
    // A negative version counts as 0, which means no extensions: the host-support call is skipped
    // and GetStateLock returns null.
    m_extensionsVersion = std::max(version, 0);
    if (m_extensionsVersion > 0)
    {
        int support = 1;
        CallExtension(kVstExtHostSupport, 4, &support);
    }
    m_processor->SetExtensionsVersion(m_extensionsVersion);
}

Plugin::IPluginEditor* CVSTPluginAdapter::GetEditor()
{
    return m_editor.get();
}

Plugin::IObjectStateLock* CVSTPluginAdapter::GetStateLock()
{
    if (m_extensionsVersion <= 0)
        return nullptr;
    Plugin::IObjectStateLock* lock = this;
    return lock;
}

void CVSTPluginAdapter::Lock()
{
    if (m_extensionsVersion > 0)
        CallExtension(kVstExtBeginStateLock, 0, nullptr);
}

void CVSTPluginAdapter::Unlock()
{
    if (m_extensionsVersion > 0)
        CallExtension(kVstExtEndStateLock, 0, nullptr);
}

CVSTPluginAdapter* LoadVSTPlugin(const char* path, int shellPluginID)
{
    Hosting::ModuleHandle module = Hosting::LoadModule(path, nullptr);
    if (module == nullptr)
        return nullptr;
    VSTPluginMainProc entry = FindVSTEntry(module);
    // A null entry also comes back as a null effect, so the one check below covers both and
    // releases the module.
    AEffect* effect = CallVSTEntry(entry, shellPluginID);
    if (effect == nullptr)
    {
        Hosting::FreeModule(module);
        return nullptr;
    }
    const std::string fallbackName = Hosting::GetModuleFileStem(path);
    // The adapter takes over the module and frees it in its destructor; the caller owns the
    // adapter.
    return new CVSTPluginAdapter(effect, module, fallbackName.c_str());
}

bool CheckVSTPluginUniqueID(const char* path, int uniqueID)
{
    // The ID serves as the shell ID too, and the comparison then catches a module that ignored it.
    // The plugin is fully opened and closed for this.
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(path, uniqueID));
    return adapter != nullptr && adapter->GetVSTPluginUniqueID() == uniqueID;
}

} // namespace Orvel::Audio::VSTHost

#pragma once

// A hosted VST 2 effect's parameters as the framework's writable capture
// parameters: value 0..1 (the effect's own normalised value), real type,
// name and unit from the effect, texts from the effect's display (or its
// display extension), gestures and changes reported through the host
// callback so that a gesture in our controls reaches the host exactly as one
// made in the effect's editor.
//
// Threads: the effect may report changes and gestures from any thread; the
// events are thread-safe providers. No lock is held around calls into the effect.

#include "datamodel/description/ParamInfo.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "platform/vst2/VST2Interface.h"

#include <atomic>
#include <memory>
#include <string>

namespace Orvel::System
{
class CMTEventProvider;
}

namespace Orvel::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace Orvel::Audio::VSTHost
{

using Platform::VST2::AEffect;
using Platform::VST2::VSTHostCallbackProc;

class CVSTHostParamAdapter : public virtual Plugin::CParamObject
{
public:
    CVSTHostParamAdapter();
    ~CVSTHostParamAdapter() override;
    CVSTHostParamAdapter(const CVSTHostParamAdapter&) = delete;
    CVSTHostParamAdapter& operator=(const CVSTHostParamAdapter&) = delete;

    // Reads name, unit and label of parameter `index`; with metadata, builds
    // the mirrored description objects in the description's metadata.
    void Setup(AEffect* effect, VSTHostCallbackProc host, int index, bool displayExtension, bool withMetadata);

    double GetValue() const override;
    // Nothing when the effect already holds the value (as float); otherwise
    // sets it and reports the change through the host callback.
    void SetValue(double value) override;
    // The effect's display text and label; the percent text when it gives none.
    const char* GetValueText() const override;
    void SetValueFromText(const char* text) override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    const DataModel::Objects::IConstParamInfo& GetObjectInfo() const override { return m_info; }
    Core::IEventProvider& GetValueChangedEvent() const override;
    Core::IEventProvider& GetCaptureEvent() const override;
    Core::IEventProvider& GetReleaseEvent() const override;
    bool IsCaptured() const override { return m_captured.load(); }
    void Capture() override;
    void Release() override;

    // From the host callback: the effect's own gestures and changes.
    void OnBeginEdit();
    void OnEndEdit();
    void OnValueChanged();
    // Sets the effect's value without comparing or notifying.
    void SetValueSilently(double value);
    // Re-reads the description into the mirrored objects, then fires "display_changed".
    void RefreshInfo();

    // The converters of the description.
    bool ValueToText(double value, std::string& text) const;
    bool TextToValue(const char* text, double& value) const;
    bool HasEffect() const { return m_effect != nullptr; }
    bool IsPercentMode() const { return m_percent; }
    DataModel::Objects::CMTSharedMetadata* GetMetadata() const { return m_metadata; }

private:
    void ReadDescription();
    std::string ReadEffectText(int opcode, std::size_t bufferSize) const;

    AEffect* m_effect = nullptr;
    VSTHostCallbackProc m_host = nullptr;
    int m_index = 0;
    bool m_displayExtension = false;
    bool m_percent = true;
    std::string m_name;
    std::string m_unit;
    std::string m_label;
    DataModel::Objects::CParamInfo m_info;
    DataModel::Objects::CMTSharedMetadata* m_metadata = nullptr; // owned by m_info
    Core::IEventProvider* m_displayChanged = nullptr;             // owned by m_metadata
    std::unique_ptr<System::CMTEventProvider> m_valueChanged;
    std::unique_ptr<System::CMTEventProvider> m_captureEvent;
    std::unique_ptr<System::CMTEventProvider> m_releaseEvent;
    std::atomic<bool> m_captured{false};
};

// The collection: one adapter per parameter of the effect, made once.
class CVSTHostParamsAdapter : public virtual Plugin::CParamObjects
{
public:
    // A negative parameter count counts as none.
    CVSTHostParamsAdapter(AEffect* effect, VSTHostCallbackProc host, bool displayExtension);

    int GetCount() const override { return m_count; }
    // No bounds check: the caller keeps to the count.
    Plugin::CParamObject& GetAt(int index) override { return m_params[index]; }
    const Plugin::CParamObject& GetAt(int index) const override { return m_params[index]; }
    CVSTHostParamAdapter& GetAdapter(int index) { return m_params[index]; }

    // The effect changed its parameters' descriptions.
    void RefreshInfos();

private:
    int m_count = 0;
    std::unique_ptr<CVSTHostParamAdapter[]> m_params;
};

} // namespace Orvel::Audio::VSTHost

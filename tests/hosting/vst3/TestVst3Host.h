/*
 * Loads a test bundle, creates the first class its factory lists as a component and initializes
 * it, without an adapter or a controller. The constructor stops at the first step that fails and
 * leaves the later pointers empty, so a test must check IsReady before it uses Component or
 * Processor. The destructor undoes the steps in reverse order and unloads the module last, since
 * the code of the objects lives in it.
 */
#pragma once

// A component of a test bundle made through the host's module loader, for the
// tests of the parts below the adapter (discovery, MIDI, processing).

#include "hosting/vst3/VST3ModuleLoader.h"
#include "platform/vst3/VST3ClassID.h"
#include "platform/vst3/VST3Controller.h"
#include "platform/vst3/VST3HostApplication.h"
#include "tests/platform/vst3/TestVst3Support.h"

#include <gtest/gtest.h>

#include <string>

namespace Orvel::Tests
{

class CTestVst3Component
{
public:
    explicit CTestVst3Component(const std::string& bundle)
    {
        using namespace Orvel::Platform::VST3;
        m_module = Orvel::Audio::VST3Host::LoadVST3Module(bundle.c_str());
        if (m_module == nullptr)
            return;
        m_factory = TVST3Ptr<IPluginFactory>::Adopt(Orvel::Audio::VST3Host::GetVST3ModuleFactory(m_module));
        PClassInfo info{};
        if (!m_factory || m_factory->getClassInfo(0, &info) != kResultOk)
            return;
        m_classId = CVST3ClassID(info.cid);
        void* made = nullptr;
        if (m_factory->createInstance(info.cid, IComponent::iid.bytes, &made) != kResultOk)
            return;
        // Adopt takes over the reference that createInstance handed out, so none is left over at
        // release.
        m_component = TVST3Ptr<IComponent>::Adopt(static_cast<IComponent*>(made));
        m_component->initialize(&m_host);
        m_processor = m_component.Query<IAudioProcessor>();
    }
    ~CTestVst3Component()
    {
        // The processor is a second reference to the component's object and is dropped before
        // terminate. The component itself is held until terminate has returned.
        m_processor.Reset();
        if (m_component)
            m_component->terminate();
        m_component.Reset();
        m_factory.Reset();
        Orvel::Audio::VST3Host::UnloadVST3Module(m_module);
    }
    CTestVst3Component(const CTestVst3Component&) = delete;
    CTestVst3Component& operator=(const CTestVst3Component&) = delete;

    bool IsReady() const { return m_processor.Get() != nullptr; }
    Orvel::Platform::VST3::IComponent* Component() const { return m_component.Get(); }
    Orvel::Platform::VST3::IAudioProcessor* Processor() const { return m_processor.Get(); }
    std::string ClassIdText() const
    {
        // 32 hex digits for the 16 bytes of the ID, and the closing zero.
        char text[33];
        m_classId.ToString(text);
        return text;
    }

private:
    Orvel::Audio::Hosting::ModuleHandle m_module = nullptr;
    // The component is given this object's address in initialize. As a member it outlives the
    // component, which the destructor's body releases.
    Orvel::Platform::VST3::CVST3BasicHostApplication m_host;
    Orvel::Platform::VST3::TVST3Ptr<Orvel::Platform::VST3::IPluginFactory> m_factory;
    Orvel::Platform::VST3::CVST3ClassID m_classId;
    Orvel::Platform::VST3::TVST3Ptr<Orvel::Platform::VST3::IComponent> m_component;
    Orvel::Platform::VST3::TVST3Ptr<Orvel::Platform::VST3::IAudioProcessor> m_processor;
};

} // namespace Orvel::Tests

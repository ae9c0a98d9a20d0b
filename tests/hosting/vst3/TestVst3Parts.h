/*
 * Loads a test bundle, creates its first audio effect class as a component and finds the
 * controller that belongs to it. The controller is either an object of its own class, which is
 * then initialized and connected to the component, or another interface of the component itself.
 * m_separate remembers which case holds, and the destructor depends on it. The constructor returns
 * early on failure, so IsReady must be checked before the parts are used.
 */
#pragma once

// The component and the controller of a test bundle (tests/platform/vst3/plugins),
// made and joined through the host's module loader as the adapter does, for the
// tests of the host's smaller VST 3 objects (preset files, parameters, handler,
// editor) on their own.

#include "hosting/vst3/VST3ModuleLoader.h"
#include "platform/vst3/VST3ClassID.h"
#include "platform/vst3/VST3Controller.h"
#include "platform/vst3/VST3HostApplication.h"
#include "tests/platform/vst3/TestVst3Support.h"

#include <string>

namespace Orvel::Tests
{

class CTestVst3Parts
{
public:
    explicit CTestVst3Parts(const char* name) : m_test(name)
    {
        using namespace Orvel::Platform::VST3;
        if (!m_test.IsLoaded())
            return;
        m_module = Orvel::Audio::VST3Host::LoadVST3Module(m_test.BundlePath().c_str());
        if (m_module == nullptr)
            return;
        m_factory = TVST3Ptr<IPluginFactory>::Adopt(Orvel::Audio::VST3Host::GetVST3ModuleFactory(m_module));
        PClassInfo info{};
        // A missing factory ends the loop at once and leaves m_component empty, which the check
        // below catches. Classes of another category are passed over: if class 0 is a controller
        // and class 1 the effect, class 1 is taken.
        for (int32 i = 0; m_factory && i < m_factory->countClasses(); ++i)
            if (m_factory->getClassInfo(i, &info) == kResultOk && std::string(info.category) == kVstAudioEffectClass)
            {
                m_classId = CVST3ClassID(info.cid);
                m_component = Create<IComponent>(info.cid);
                break;
            }
        if (!m_component || m_component->initialize(&m_host) != kResultOk)
            return;
        TUID controllerId;
        // A successful answer names a separate controller class. Otherwise the component is asked
        // for the controller interface itself.
        if (m_component->getControllerClassId(controllerId) == kResultOk)
        {
            m_controller = Create<IEditController>(controllerId);
            // True only for a controller that was created as its own object and initialized, and
            // so needs its own terminate.
            m_separate = m_controller && m_controller->initialize(&m_host) == kResultOk;
            auto componentPoint = m_component.Query<IConnectionPoint>();
            auto controllerPoint = m_controller.Query<IConnectionPoint>();
            // Connection points are optional, so the two are joined only if both have one. Each
            // side is given the other, so that messages can go both ways.
            if (componentPoint && controllerPoint)
            {
                controllerPoint->connect(componentPoint.Get());
                componentPoint->connect(controllerPoint.Get());
            }
        }
        else
            m_controller = m_component.Query<IEditController>();
    }
    ~CTestVst3Parts()
    {
        using namespace Orvel::Platform::VST3;
        // For a component that is its own controller this is skipped: terminate would otherwise be
        // called twice on the same object.
        if (m_separate)
        {
            auto componentPoint = m_component.Query<IConnectionPoint>();
            auto controllerPoint = m_controller.Query<IConnectionPoint>();
            if (componentPoint && controllerPoint)
            {
                controllerPoint->disconnect(componentPoint.Get());
                componentPoint->disconnect(controllerPoint.Get());
            }
            m_controller->terminate();
        }
        // The controller's reference goes before the component is terminated, and the module is
        // unloaded only after every interface and the factory are released.
        m_controller.Reset();
        if (m_component)
            m_component->terminate();
        m_component.Reset();
        m_factory.Reset();
        Orvel::Audio::VST3Host::UnloadVST3Module(m_module);
    }
    CTestVst3Parts(const CTestVst3Parts&) = delete;
    CTestVst3Parts& operator=(const CTestVst3Parts&) = delete;

    bool IsReady() const { return m_component && m_controller; }
    CTestVst3Journal* Journal() const { return m_test.Journal(); }
    Orvel::Platform::VST3::IComponent* Component() const { return m_component.Get(); }
    Orvel::Platform::VST3::IEditController* Controller() const { return m_controller.Get(); }
    const Orvel::Platform::VST3::CVST3ClassID& ClassId() const { return m_classId; }

private:
    // The interface type supplies the ID to ask for, so the cast matches what the factory returns.
    // A refusal gives an empty pointer. m_factory must be set, which holds for both calls: one is
    // inside the loop that tests it, the other needs a component already made by it.
    template <class I>
    Orvel::Platform::VST3::TVST3Ptr<I> Create(const char* cid)
    {
        void* made = nullptr;
        if (m_factory->createInstance(cid, I::iid.bytes, &made) != Orvel::Platform::VST3::kResultOk)
            return {};
        return Orvel::Platform::VST3::TVST3Ptr<I>::Adopt(static_cast<I*>(made));
    }

    // Declared first and so destroyed last, which keeps the journal available during the whole
    // teardown.
    CTestVst3Module m_test;
    Orvel::Audio::Hosting::ModuleHandle m_module = nullptr;
    Orvel::Platform::VST3::CVST3BasicHostApplication m_host;
    Orvel::Platform::VST3::TVST3Ptr<Orvel::Platform::VST3::IPluginFactory> m_factory;
    Orvel::Platform::VST3::CVST3ClassID m_classId;
    Orvel::Platform::VST3::TVST3Ptr<Orvel::Platform::VST3::IComponent> m_component;
    Orvel::Platform::VST3::TVST3Ptr<Orvel::Platform::VST3::IEditController> m_controller;
    bool m_separate = false;
};

} // namespace Orvel::Tests

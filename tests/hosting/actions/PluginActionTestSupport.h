#pragma once

// What the tests of the skin's plug-in helper actions share: a model
// connection over real capture objects (parameters, strings, custom
// properties, actions) with a hand-run invoker as its GUI thread, plug-in
// property values around the project's test plug-ins, and a value whose
// holder holds no plug-in (a plug-in that failed to load).

#include "core/objects/DynamicObject.h"
#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "hosting/vst3/VST3PluginPropertyValue.h"
#include "platform/vst3/VST3ClassID.h"
#include "skin/factory/CustomActions.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/platform/vst3/TestVst3Support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Tests
{

namespace PluginActionTest
{

using namespace Orvel;
namespace Obj = DataModel::Objects;
using PluginHolder = Core::IRefCountItem<Audio::Plugin::IAudioPlugin*>;
using Orvel::Tests::CFunctionCommand;
using Orvel::Tests::CHandRunInvoker;

// The skin model an action connects to: objects by identifier, the hand-run
// invoker as the model's thread, no timers.
class CModel : public virtual AppEngine::IAppModelConnect
{
public:
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        const auto found = m_objects.find(identifier != nullptr ? identifier : "");
        return found != m_objects.end() ? found->second.get() : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    // A parameter of the given kind and range; listeners of its value are told `trace`.
    Obj::CCaptureParam& AddParam(const std::string& id, double min = 0.0, double max = 10.0,
                                 double value = 0.0, int type = 2)
    {
        auto param = std::make_unique<Obj::CCaptureParam>();
        param->GetWritableInfo().CopyFrom(Obj::CParamInfo(type, min, max, min, id.c_str()));
        param->SetValue(value);
        Obj::CCaptureParam& result = *param;
        Publish<Obj::ICaptureParam, Obj::IConstCaptureParam>(id, result);
        m_owned.push_back(std::shared_ptr<void>(std::move(param)));
        return result;
    }
    Obj::CCaptureString& AddString(const std::string& id, const char* text = "")
    {
        auto string = std::make_unique<Obj::CCaptureString>(text);
        Obj::CCaptureString& result = *string;
        Publish<Obj::ICaptureString, Obj::IConstCaptureString>(id, result);
        m_owned.push_back(std::shared_ptr<void>(std::move(string)));
        return result;
    }
    Obj::CCaptureCustomProperty& AddProperty(const std::string& id)
    {
        auto property = std::make_unique<Obj::CCaptureCustomProperty>();
        Obj::CCaptureCustomProperty& result = *property;
        Publish<Obj::ICaptureCustomProperty, Obj::IConstCaptureCustomProperty>(id, result);
        m_owned.push_back(std::shared_ptr<void>(std::move(property)));
        return result;
    }
    // An action that writes its name into `trace` when it runs.
    Obj::CAction& AddAction(const std::string& id)
    {
        auto command = std::make_unique<CFunctionCommand>([this, id] { trace.push_back(id); });
        auto action = std::make_unique<Obj::CAction>(command.release(), true);
        Obj::CAction& result = *action;
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddTypedInterface<Obj::IConstAction>(&result, false);
        m_objects[id] = std::move(object);
        m_owned.push_back(std::shared_ptr<void>(std::move(action)));
        return result;
    }
    int Runs(const std::string& id) const
    {
        int runs = 0;
        for (const std::string& entry : trace)
            runs += entry == id ? 1 : 0;
        return runs;
    }

    CHandRunInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    std::vector<std::string> trace;

private:
    template <class Writable, class Readable, class T>
    void Publish(const std::string& id, T& object)
    {
        auto dynamic = std::make_unique<Runtime::CDynamicObject>();
        dynamic->AddTypedInterface<Writable>(&object, false);
        dynamic->AddTypedInterface<Readable>(&object, false);
        m_objects[id] = std::move(dynamic);
    }

    std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> m_objects;
    // Released after the dictionary's faces, in reverse order of creation.
    std::vector<std::shared_ptr<void>> m_owned;
};

// A holder whose plug-in could not be loaded: its item is null; it counts the
// references that the actions hold on it.
class CEmptyPluginHolder : public virtual PluginHolder
{
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    int GetRefCount() const override { return refs; }
    Audio::Plugin::IAudioPlugin* GetItem() const override { return nullptr; }
    Audio::Plugin::IAudioPlugin* GetConstItem() const override { return nullptr; }
    Audio::Plugin::IAudioPlugin* GetItemRef() const override { return nullptr; }
    int refs = 0;
};

// A VST 2 value whose holder is `holder` (not owned).
class CUnloadedPluginValue : public Audio::VSTHost::CVSTPluginPropertyValue
{
public:
    explicit CUnloadedPluginValue(CEmptyPluginHolder& holder) : m_holder(holder) {}
    CUnloadedPluginValue(const CUnloadedPluginValue& other)
        : IDynamicObject(), IDeSerialize(), ISerialize(), ISerializable(), ITypeSerializable(),
          IDynamicPropertyValue(), CVSTPluginPropertyValue(other), m_holder(other.m_holder)
    {
    }
    PluginHolder* GetPluginHolder() const override { return &m_holder; }
    IDynamicPropertyValue* Clone() const override { return new CUnloadedPluginValue(*this); }

private:
    CEmptyPluginHolder& m_holder;
};

// The VST 2 test effect (Gain, Mix, Tone, Drive) loaded into a value.
inline std::unique_ptr<Audio::VSTHost::CVSTPluginPropertyValue>
LoadTestVst(const char* module = "TestVstGain")
{
    auto value = std::make_unique<Audio::VSTHost::CVSTPluginPropertyValue>();
    EXPECT_TRUE(value->LoadPlugin(TestVstPath(module), 0));
    return value;
}

// A class of a VST 3 test bundle ("TestVst3Slot": one parameter "Gain";
// "TestVst3Params": twenty) loaded into a value; `tag` is the bundle's class tag.
inline std::unique_ptr<Audio::VST3Host::CVST3PluginPropertyValue> LoadTestVst3(const char* bundle, int tag)
{
    char text[40];
    std::snprintf(text, sizeof(text), "4F52564C5456330100000%03X00000001", tag);
    Platform::VST3::CVST3ClassID id;
    EXPECT_TRUE(Platform::VST3::CVST3ClassID::FromString(text, id));
    auto value = std::make_unique<Audio::VST3Host::CVST3PluginPropertyValue>();
    EXPECT_TRUE(value->LoadPlugin(TestVst3BundlePath(bundle), id));
    return value;
}

// The plug-in a property holds now.
inline Audio::Plugin::IAudioPlugin* HeldPlugin(const Obj::IConstCaptureCustomProperty& property)
{
    const auto* value =
        Runtime::GetConstInterfaceAs<Audio::PluginHost::IAudioPluginPropertyValue>(&property.GetValue());
    PluginHolder* holder = value != nullptr ? value->GetPluginHolder() : nullptr;
    return holder != nullptr ? holder->GetItem() : nullptr;
}

// Parameter `index` of the plug-in.
inline Audio::Plugin::CParamObject& PluginParam(Audio::Plugin::IAudioPlugin& plugin, int index)
{
    return plugin.GetAudioProcessor()->GetParams().GetAt(index);
}

// A writable item of a plug-in parameter's metadata (a new proxy, owned by the caller).
template <class T>
std::unique_ptr<T> ParamItem(Audio::Plugin::IAudioPlugin& plugin, int index, const char* name)
{
    const Runtime::INamedObjectsFactory* metadata = PluginParam(plugin, index).GetInfo().GetUserData();
    return std::unique_ptr<T>(metadata != nullptr ? Runtime::GetNamedObject<T>(*metadata, name) : nullptr);
}

// Creates an action from attributes with the factory, gives it the model's log and connects it.
template <class Factory>
std::unique_ptr<AppEngine::ICustomAction>
MakeAction(CModel& model, std::initializer_list<std::pair<const char*, const char*>> attributes,
           bool connect = true)
{
    Core::CNamedAttributes named;
    for (const auto& [name, value] : attributes)
        named.SetValue(name, value);
    Factory factory;
    std::unique_ptr<AppEngine::ICustomAction> action(factory.CreateAction(named));
    if (action != nullptr)
    {
        action->SetMessageLog(&model.log);
        if (connect)
            action->Connect(model);
    }
    return action;
}

} // namespace PluginActionTest

} // namespace Orvel::Tests

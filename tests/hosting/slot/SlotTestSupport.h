/*
 * Lets a test connect a slot, fill it and work its windows without a plug-in binary. A spec passes
 * through CSlotTestValue::Describe, which builds the plug-in with its processor and presets; the
 * value is then stored in the model's "slot.plugin" property, where the slot finds it by
 * identifier. The model owns what is added to it, so references it hands out last until the entry
 * is replaced or the model goes. To imitate a slow load, a test arms SSlotDeferredLoad before
 * describing values, disarms it, and later calls Finish. The armed load and the loader's path list
 * are static, so they carry over from one test to the next unless reset.
 */
#pragma once

// A plug-in slot over a small model of its own: a synthetic plug-in of any size
// (named parameters, presets, optional preset file handlers) inside a real
// plug-in property value, a loader that makes such values from file paths, and
// the model objects the slot binds, on the memory backend.

#include "audiodata/AudioDataPropertyValue.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "plugin/interfaces/PresetsManager.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ParamsMappingTable.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"
#include "tests/pluginhost/TestProcessor.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{

namespace DM = Orvel::DataModel;
namespace DMO = Orvel::DataModel::Objects;
using Orvel::Audio::PluginHost::CLoadAudioPluginAction;
using Orvel::Audio::PluginHost::CLoadAudioPluginConfig;

// What the synthetic plug-in offers.
struct SSlotPluginSpec
{
    // Counts for the loops that build the plug-in: 3 parameters are named P0, P1 and P2, and 2
    // presets "Preset 0" and "Preset 1". Zero gives empty lists.
    int params = 0;
    int presets = 0;
    bool fileHandlers = false;
    bool missing = false; // described, but its plug-in could not be made
    std::string path;     // the file it was loaded from, "" for none
};

class CSlotTestPreset : public Orvel::Audio::Plugin::IPreset
{
public:
    const char* GetName() const override { return name.c_str(); }
    bool Load() override
    {
        // Counted, so a test can tell that a preset was loaded and how many times.
        ++loads;
        return true;
    }
    std::string name;
    int loads = 0;
};

// Accepts any path and touches no file. One object serves as both loader and saver.
class CSlotTestFileHandler : public DM::IFileLoader, public DM::IFileSaver
{
public:
    bool LoadFile(const char*) override { return true; }
    bool SaveFile(const char*) override { return true; }
};

class CSlotTestProcessor : public CTestProcessor
{
public:
    // m_params is filled in the initialiser list, so the parameters already exist when the loop
    // names them. Each gets the range 0 to 1 with the default 0.
    explicit CSlotTestProcessor(int params) : CTestProcessor(2, 2), m_params(params)
    {
        for (int i = 0; i < params; ++i)
        {
            const std::string name = "P" + std::to_string(i);
            Param(i).GetWritableInfo().CopyFrom(DMO::CParamInfo(2, 0.0, 1.0, 0.0, name.c_str()));
        }
    }
    CParamObjects& GetParams() override { return m_params; }
    const CConstParamObjects& GetConstParams() const override { return m_params; }
    // There is no range check: the index must lie between 0 and the count less one, and a negative
    // one would turn into a huge size_t.
    DMO::CCaptureParam& Param(int i) { return *m_params.items[static_cast<size_t>(i)]; }

private:
    // The parameters are held by pointer, so their addresses stay the same while the vector grows,
    // and references from Param hold as long as the processor does.
    struct CParams : public virtual CParamObjects
    {
        explicit CParams(int count)
        {
            for (int i = 0; i < count; ++i)
                items.push_back(std::make_unique<DMO::CCaptureParam>());
        }
        int GetCount() const override { return static_cast<int>(items.size()); }
        const CParamObject& GetAt(int i) const override { return *items[static_cast<size_t>(i)]; }
        CParamObject& GetAt(int i) override { return *items[static_cast<size_t>(i)]; }
        std::vector<std::unique_ptr<DMO::CCaptureParam>> items;
    };
    CParams m_params;
};

class CSlotTestPlugin : public CTestPlugin
{
public:
    explicit CSlotTestPlugin(const SSlotPluginSpec& spec)
        : CTestPlugin(2, 2), slotProcessor(spec.params), m_files(spec.fileHandlers)
    {
        for (int i = 0; i < spec.presets; ++i)
        {
            presets.items.push_back(std::make_unique<CSlotTestPreset>());
            presets.items.back()->name = "Preset " + std::to_string(i);
        }
    }
    // Replaces the processor of the base class, so the slot sees the one with the spec's
    // parameters.
    IAudioProcessor* GetAudioProcessor() override { return &slotProcessor; }
    // A plug-in without presets gives an empty list here, not null.
    const Orvel::Core::IConstVector<Orvel::Audio::Plugin::IPreset>* GetFactoryPresets() override { return &presets; }
    // Null tells the caller that the plug-in has no preset files of its own; loader and saver are
    // present or absent together.
    DM::IFileLoader* GetPresetFileLoader() override { return m_files ? &m_handler : nullptr; }
    DM::IFileSaver* GetPresetFileSaver() override { return m_files ? &m_handler : nullptr; }

    CSlotTestProcessor slotProcessor;
    struct CPresets : public virtual Orvel::Core::IConstVector<Orvel::Audio::Plugin::IPreset>
    {
        int GetCount() const override { return static_cast<int>(items.size()); }
        const Orvel::Audio::Plugin::IPreset& GetAt(int i) const override { return *items[static_cast<size_t>(i)]; }
        std::vector<std::unique_ptr<CSlotTestPreset>> items;
    } presets;

private:
    bool m_files;
    CSlotTestFileHandler m_handler;
};

// A deferred load shared by the values described while it is armed and by their
// clones: they answer IPendingPropertyValueLoad until Finish hands the handler
// that registered last a finished value. `onRegister` runs at each registration.
struct SSlotDeferredLoad
{
    // A test stores a load here to arm it and resets the pointer to disarm it. Values look at it
    // only while being described, so disarming does not change those already made.
    static std::shared_ptr<SSlotDeferredLoad>& Armed()
    {
        static std::shared_ptr<SSlotDeferredLoad> armed;
        return armed;
    }
    // Defined after CSlotTestValue; the value is made while nothing is armed.
    void Finish(const SSlotPluginSpec& spec);

    // Cleared by Finish before the handler runs, so a handler that asks IsLoadPending is told
    // false.
    bool pending = true;
    std::function<void()> onRegister;
    // Not owned, and there is one place for it: a second registration pushes out the first.
    Orvel::Core::TIArgCommand<DMO::IDynamicPropertyValue*>* completion = nullptr;
};

// Keeps a shared hold on the load, so values and clones with this face see the same pending state
// and the same handler.
class CSlotDeferredFace : public DM::IPendingPropertyValueLoad
{
public:
    explicit CSlotDeferredFace(std::shared_ptr<SSlotDeferredLoad> load) : m_load(std::move(load)) {}
    Orvel::Core::IDestroy* RegisterCompletion(Orvel::Core::TIArgCommand<DMO::IDynamicPropertyValue*>* completion) override
    {
        // The handler is stored before onRegister runs, so the callback may call Finish at once
        // and still reach it, which imitates a load that ends during registration.
        m_load->completion = completion;
        if (m_load->onRegister)
            m_load->onRegister();
        return new CRegistration(m_load, completion);
    }
    bool IsLoadPending() const override { return m_load->pending; }

private:
    // Destroying this object takes the handler back. It shares the load and does not refer to the
    // value, so it may outlive the value it came from.
    class CRegistration : public Orvel::Core::IDestroy
    {
    public:
        CRegistration(std::shared_ptr<SSlotDeferredLoad> load,
                      Orvel::Core::TIArgCommand<DMO::IDynamicPropertyValue*>* completion)
            : m_load(std::move(load)), m_completion(completion)
        {
        }
        ~CRegistration() override
        {
            // Clears the handler only if it is still its own. If A registers, then B, and A's
            // registration is destroyed, B stays in place.
            if (m_load->completion == m_completion)
                m_load->completion = nullptr;
        }

    private:
        std::shared_ptr<SSlotDeferredLoad> m_load;
        Orvel::Core::TIArgCommand<DMO::IDynamicPropertyValue*>* m_completion;
    };
    std::shared_ptr<SSlotDeferredLoad> m_load;
};

// A plug-in property value around the synthetic plug-in; it is saved as its
// spec, so the clipboard can make it again. Two values of the same file are equal.
class CSlotTestValue : public Orvel::Audio::PluginHost::CAudioPluginPropertyValue
{
public:
    CSlotTestValue() = default;
    explicit CSlotTestValue(const SSlotPluginSpec& spec) { Describe(spec); }
    // The virtual bases are listed because the most derived class constructs them. The deferred
    // face is shared and not remade, so a clone made after disarming still answers for the same
    // load.
    CSlotTestValue(const CSlotTestValue& other)
        : IDynamicObject(), IDeSerialize(), ISerialize(), ISerializable(), ITypeSerializable(),
          IDynamicPropertyValue(), CAudioPluginPropertyValue(other), formatTypeId(other.formatTypeId), m_spec(other.m_spec),
          m_deferred(other.m_deferred)
    {
    }

    void Describe(const SSlotPluginSpec& spec)
    {
        // Decided at this moment: a value described while a load is armed keeps its face for good,
        // and so do its clones.
        if (SSlotDeferredLoad::Armed())
            m_deferred = std::make_shared<CSlotDeferredFace>(SSlotDeferredLoad::Armed());
        m_spec = spec;
        // A missing plug-in keeps its spec, path included, but has a null plug-in, so
        // GetPluginPath still answers.
        SetPlugin(spec.missing ? nullptr : new CSlotTestPlugin(spec));
    }
    // The cast relies on Describe putting in nothing but a CSlotTestPlugin. The result is null for
    // a missing plug-in.
    CSlotTestPlugin* Plugin() const { return static_cast<CSlotTestPlugin*>(GetPlugin()); }
    const SSlotPluginSpec& Spec() const { return m_spec; }

    // Loads nothing: it succeeds when a plug-in is present and fails for a missing one.
    bool Reload() override { return GetPlugin() != nullptr; }
    void ConnectPreferences(const Orvel::Runtime::INamedObjectsFactory*) override {}
    std::string GetPluginName() const override { return "Synth"; }
    std::string GetPluginID() const override { return "synth"; }
    std::string GetPluginPath() const override { return m_spec.path; }
    const char* GetTypeId() const override;
    DMO::IDynamicPropertyValue* Clone() const override { return new CSlotTestValue(*this); }
    // The path alone decides. Values without a path are equal to nothing, not even to their own
    // clone, and two specs with the same path but different parameter counts are equal.
    bool Equals(const DMO::IDynamicPropertyValue& other) const override
    {
        const auto* same = dynamic_cast<const CSlotTestValue*>(&other);
        return same != nullptr && !m_spec.path.empty() && same->m_spec.path == m_spec.path;
    }
    const void* GetConstInterface(const char* id) const override
    {
        // Asked before the base class, so a test can make the value pass for a format's type. An
        // empty formatTypeId matches nothing.
        if (id != nullptr && !formatTypeId.empty() && formatTypeId == id)
            return this;
        // The face is a separate object kept alive by m_deferred. It is still answered after
        // Finish, when IsLoadPending says false, so having the interface does not mean that a load
        // is running.
        if (id != nullptr && m_deferred != nullptr &&
            std::strcmp(id, Orvel::Runtime::TypeIdOf<DM::IPendingPropertyValueLoad>()) == 0)
            return static_cast<const DM::IPendingPropertyValueLoad*>(m_deferred.get());
        return CAudioPluginPropertyValue::GetConstInterface(id);
    }
    void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
    // Writing stops at the first failure. The keys must match those in DeSerialize. formatTypeId
    // and the deferred face are not written, so a value read back does not get them from the
    // stream.
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        return out.WriteInt("params", m_spec.params) && out.WriteInt("presets", m_spec.presets) &&
               out.WriteBool("files", m_spec.fileHandlers) && out.WriteBool("missing", m_spec.missing) &&
               out.WriteString("path", m_spec.path.c_str());
    }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
    {
        SSlotPluginSpec spec;
        char* path = nullptr;
        // Reads into a local spec, so a missing key returns false and leaves the value as it was.
        if (!in.ReadInt("params", spec.params) || !in.ReadInt("presets", spec.presets) ||
            !in.ReadBool("files", spec.fileHandlers) || !in.ReadBool("missing", spec.missing) ||
            !in.ReadString("path", path))
            return false;
        spec.path = path != nullptr ? path : "";
        // The reader hands over an allocated buffer, which is freed once its text is in the spec.
        // For a null path this does nothing.
        delete[] path;
        Describe(spec);
        return true;
    }

    // A type identifier the value answers besides its own (a plug-in format's).
    std::string formatTypeId;

private:
    SSlotPluginSpec m_spec;
    std::shared_ptr<CSlotDeferredFace> m_deferred;
};

// Stands below CSlotTestValue because it needs the complete class.
inline void SSlotDeferredLoad::Finish(const SSlotPluginSpec& spec)
{
    pending = false;
    // This constructor goes through Describe, which looks at Armed(), so the caller has to disarm
    // first or the finished value would carry a deferred face too.
    auto* finished = new CSlotTestValue(spec);
    // The value goes to the handler along with its ownership. When no handler is registered, or
    // its registration has been destroyed, it is deleted here.
    if (completion != nullptr)
        completion->Execute(finished);
    else
        delete finished;
}

// "so_file_loader" and "vst3_file_loader": a value of 4 parameters for the chosen path; every path asked
// for is written down.
class CSlotTestLoader : public DM::IDynamicPropertyValueLoader
{
public:
    explicit CSlotTestLoader(Orvel::Core::IMessageLog*) {}
    DMO::IDynamicPropertyValue* Load(const char* path) override
    {
        // Noted before the value is made. The path must not be null, as it is turned into a
        // std::string.
        Paths().push_back(path);
        SSlotPluginSpec spec;
        spec.params = 4;
        spec.path = path;
        return new CSlotTestValue(spec);
    }
    // Static, so a test can read the paths without having the loader object, which is made through
    // a factory. The list grows until a test clears it.
    static std::vector<std::string>& Paths()
    {
        static std::vector<std::string> paths;
        return paths;
    }
};

// The slot's model: named objects, looked up as the skin model would.
class CSlotTestModel : public Orvel::AppEngine::IAppModelConnect
{
public:
    CSlotTestModel()
    {
        // The three numbers are minimum, maximum and current value, so the rate starts at 44100
        // and "alive" at 1.
        Param("dsp.sample_rate", 1.0, 1000000.0, 44100.0);
        Param("alive", 0.0, 1.0, 1.0);
        // Both loader names lead to the same class. They are attached to the property's metadata,
        // and since Property returns an existing entry, a test that asks for "slot.plugin" later
        // gets this one with its loaders.
        auto* metadata = new DMO::CMTSharedMetadata();
        for (const char* name : {"so_file_loader", "vst3_file_loader"})
            metadata->AddNamedObjectsFactory(
                Orvel::Audio::TClassObjectFactory<DM::IDynamicPropertyValueLoader, CSlotTestLoader>(name));
        Property("slot.plugin").GetWritableInfo().AttachUserData(metadata, true);
    }

    // The current value comes before the default: Param("track", 0.0, 1.0, 1.0) has the value 1
    // and the default 0.
    DMO::CCaptureParam& Param(const std::string& id, double min = 0.0, double max = 1.0, double value = 0.0,
                              double defaultValue = 0.0)
    {
        auto* param = new DMO::CCaptureParam();
        // The range is set before the value, so that 44100, say, is stored in a parameter that
        // already reaches 1000000.
        param->GetWritableInfo().CopyFrom(DMO::CParamInfo(2, min, max, defaultValue, id.c_str()));
        param->SetValue(value);
        // Calling Param again with the same id deletes the earlier parameter, and references to it
        // end there.
        Add(id, new TEntry<DMO::CCaptureParam, DMO::ICaptureParam, DMO::IConstCaptureParam>(param));
        return *param;
    }
    DMO::CCaptureString& String(const std::string& id, const char* value = nullptr)
    {
        auto* string = new DMO::CCaptureString(value);
        Add(id, new CStringEntry(string));
        return *string;
    }
    DMO::CCaptureCustomProperty& Property(const std::string& id)
    {
        // Unlike Param and String, a second call with the same id returns the first object, so its
        // value and metadata are kept.
        auto found = m_properties.find(id);
        if (found != m_properties.end())
            return *found->second;
        auto* property = new DMO::CCaptureCustomProperty();
        Add(id, new TEntry<DMO::CCaptureCustomProperty, DMO::ICaptureCustomProperty, DMO::IConstCaptureCustomProperty>(
                    property));
        // A plain pointer beside the owning entry in m_objects, so this id must not be added again
        // by another method, which would delete the property it points to.
        m_properties[id] = property;
        return *property;
    }
    // Any other object under that identifier (owned).
    void Adopt(const std::string& id, Orvel::Runtime::IDynamicObject* object) { Add(id, object); }
    // An action of the skin, as the model lists it.
    DMO::CAction& Action(const std::string& id, const char* caption)
    {
        // The returned action lives inside this object, which the model owns.
        auto* object = new CActionObject();
        object->action.GetWritableActionInfo().SetName(caption);
        Add(id, object);
        return object->action;
    }
    // The id must have been added with Param: an unknown one throws std::out_of_range from at(),
    // and an object of another kind gives a null interface.
    DMO::ICaptureParam& GetParam(const std::string& id)
    {
        return *static_cast<DMO::ICaptureParam*>(
            m_objects.at(id)->GetInterface(Orvel::Runtime::TypeIdOf<DMO::ICaptureParam>()));
    }
    DMO::ICaptureString& GetString(const std::string& id)
    {
        return *static_cast<DMO::ICaptureString*>(
            m_objects.at(id)->GetInterface(Orvel::Runtime::TypeIdOf<DMO::ICaptureString>()));
    }
    std::string GetText(const std::string& id)
    {
        const auto* string = static_cast<const DMO::IConstCaptureString*>(
            m_objects.at(id)->GetConstInterface(Orvel::Runtime::TypeIdOf<DMO::IConstCaptureString>()));
        return string->GetValue() != nullptr ? string->GetValue() : "";
    }

    // An unknown identifier gives null and does not throw, so the slot can be tested with objects
    // left out. A null identifier is looked up as "". The model keeps ownership.
    Orvel::Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        auto found = m_objects.find(identifier != nullptr ? identifier : "");
        return found != m_objects.end() ? found->second.get() : nullptr;
    }
    // By default there is neither an invoker nor a timer provider. A test that needs work passed
    // to the GUI thread overrides both, as CInvokingSlotModel does.
    Orvel::System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    Orvel::System::ITimerProvider* GetTimerProvider() override { return nullptr; }

private:
    // Answers for the read-only action interface alone. A test changes the action through the
    // reference that Action returned.
    class CActionObject : public virtual Orvel::Runtime::IDynamicObject
    {
    public:
        const void* GetConstInterface(const char* id) const override
        {
            return id != nullptr && std::strcmp(id, Orvel::Runtime::TypeIdOf<DMO::IConstAction>()) == 0
                       ? static_cast<const DMO::IConstAction*>(&action)
                       : nullptr;
        }
        void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
        DMO::CAction action;
    };
    // A model object seen through its writable and its read-only face.
    template <class Object, class Writable, class Const>
    class TEntry : public virtual Orvel::Runtime::IDynamicObject
    {
    public:
        explicit TEntry(Object* object) : m_object(object) {}
        const void* GetConstInterface(const char* id) const override
        {
            if (id == nullptr)
                return nullptr;
            // The cast to the requested interface has to come before the change to void*, because
            // base parts of one object may lie at different addresses. Callers such as GetParam
            // cast back to exactly that type.
            if (std::strcmp(id, Orvel::Runtime::TypeIdOf<Writable>()) == 0)
                return static_cast<const Writable*>(m_object.get());
            if (std::strcmp(id, Orvel::Runtime::TypeIdOf<Const>()) == 0)
                return static_cast<const Const*>(m_object.get());
            return nullptr;
        }
        void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }

    private:
        std::unique_ptr<Object> m_object;
    };
    // A string, also with the value (de)serialisers that object copies use.
    class CStringEntry : public TEntry<DMO::CCaptureString, DMO::ICaptureString, DMO::IConstCaptureString>,
                         public virtual Orvel::Serialization::IValueSerialize,
                         public virtual Orvel::Serialization::IValueDeSerialize
    {
    public:
        // The reference points at the string that the base class owns, so it is valid for the life
        // of the entry.
        explicit CStringEntry(DMO::CCaptureString* string) : TEntry(string), m_string(*string) {}
        const void* GetConstInterface(const char* id) const override
        {
            if (id != nullptr && std::strcmp(id, Orvel::Runtime::TypeIdOf<Orvel::Serialization::IValueSerialize>()) == 0)
                return static_cast<const Orvel::Serialization::IValueSerialize*>(this);
            if (id != nullptr &&
                std::strcmp(id, Orvel::Runtime::TypeIdOf<Orvel::Serialization::IValueDeSerialize>()) == 0)
                return static_cast<const Orvel::Serialization::IValueDeSerialize*>(this);
            // Whatever is not a serialiser falls through to the two string faces of the base.
            return TEntry::GetConstInterface(id);
        }
        void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
        bool Serialize(Orvel::Serialization::IWriteDataHolder& out) const override
        {
            // A null string is written as "", so after a round trip it is empty and no longer
            // null.
            return out.WriteString(m_string.GetValue() != nullptr ? m_string.GetValue() : "");
        }
        bool DeSerialize(const Orvel::Serialization::IReadDataHolder& in) override
        {
            char* text = nullptr;
            // On a failed read the string keeps its value. The buffer from a successful read
            // belongs to this method and is freed after SetValue has used it.
            if (!in.ReadString(text))
                return false;
            m_string.SetValue(text);
            delete[] text;
            return true;
        }

    private:
        DMO::CCaptureString& m_string;
    };
    // Takes ownership. An object already under that id is deleted, which ends references and
    // interface pointers to it.
    void Add(const std::string& id, Orvel::Runtime::IDynamicObject* object) { m_objects[id].reset(object); }
    std::map<std::string, std::unique_ptr<Orvel::Runtime::IDynamicObject>> m_objects;
    // Keeps the concrete type, which Property returns and m_objects has lost. These pointers do
    // not own.
    std::map<std::string, DMO::CCaptureCustomProperty*> m_properties;
};

// The memory backend's window of that title once it is up (null after a generous deadline).
inline Orvel::WinUi::HWND AwaitSlotWindow(const char* title)
{
    // Looks again about every millisecond, since the window is brought up by another thread and
    // there is no signal to wait on.
    for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
    {
        if (Orvel::WinUi::HWND window = Orvel::WinUi::Testing::FindWindowByTitle(title))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// Sends both halves of the stroke, so that no key is left held for later input.
inline void PressSlotKey(int key)
{
    Orvel::WinUi::Testing::KeyDown(key);
    Orvel::WinUi::Testing::KeyUp(key);
}

// Runs `run` while a helper thread works the window of that title once it is up.
inline bool DriveSlotWindow(const char* title, const std::function<void(Orvel::WinUi::HWND)>& drive,
                            const std::function<void()>& run)
{
    // Must be launch::async: `run` may block in the window's own loop until the helper closes it,
    // and a deferred task would not start before get(), after `run` has returned.
    auto driver = std::async(std::launch::async,
                             [&]
                             {
                                 Orvel::WinUi::HWND window = AwaitSlotWindow(title);
                                 // If the window never comes up, `drive` is not called and the
                                 // result is false, so `run` has to be able to return by itself.
                                 if (window == nullptr)
                                     return false;
                                 // Lets the window finish its opening work, so that `drive` does
                                 // not act on a half-built one.
                                 Orvel::WinUi::Testing::WaitUntilIdle(window, 2000);
                                 drive(window);
                                 return true;
                             });
    run();
    // Waits for the helper, which uses the arguments by reference, and passes on an exception
    // thrown in `drive`. If `run` returns without opening the window, this waits out the deadline.
    return driver.get();
}

} // namespace Orvel::Tests

// Stands at global scope and before GetTypeId below, whose TypeIdOf<CSlotTestValue> needs this
// declaration.
ORVEL_DECLARE_TYPE_INFO(Orvel::Tests::CSlotTestValue, "CSlotTestValue",
                        "{6A0C2E51-3B7D-4F28-9C41-5D2E8B7F10A3}");

// Defined outside the class for that reason, and inline so that several test sources can include
// the header.
inline const char* Orvel::Tests::CSlotTestValue::GetTypeId() const
{
    return Orvel::Runtime::TypeIdOf<CSlotTestValue>();
}

/*
 * Sets up one slot with the gain plug-in already loaded and connected, and offers two text
 * renderings so that option entries and the native menu can be compared as strings. A test finds
 * an entry with FindItem, performs it with Run and checks the effect through Value, Routes or
 * Processor. Work that must happen while a command sits in a modal loop is queued beforehand with
 * Inside. The fixture owns the model objects as members, and their order of declaration decides
 * which outlive which.
 */
#pragma once

// The slot option tests' fixture: the test gain effect in a plug-in slot on the memory
// backend, a model that records what the slot asks of it, and the renderings of the
// option entries as data and as native menus.

#include "tests/common/MenuText.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/gui/MemoryHostFixture.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include "core/objects/DynamicObject.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "gui/dialogs/StringFineEditDialog.h"
#include "gui/win32/windows/Menus.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "hosting/windows/AudioPluginIOWindow.h"
#include "pluginhost/MIDIRoutingTable.h"
#include "pluginhost/ParamsMappingTable.h"
#include "skin/model/SkinModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Orvel::Tests::SlotOptionsTest
{
using namespace Orvel::Tests;
using namespace Orvel;
using namespace Orvel::WinUi;
using Audio::Hosting::CAudioPluginIOWindow;
using Audio::MIDI::CMIDIRoutingTable;
using Audio::PluginHost::CLoadAudioPluginAction;
using Audio::PluginHost::CLoadAudioPluginConfig;
using Audio::PluginHost::IAudioPluginPropertyValue;
using Audio::VSTHost::CVSTPluginPropertyValue;
using DataModel::Objects::CCaptureCustomProperty;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;
using Route = CMIDIRoutingTable::MIDIConnection;
using Item = CLoadAudioPluginAction::COptionItem;

// Turns any callable into a command that can be posted to a thread invoker.
class CSlotRun : public Core::ICommand
{
public:
    explicit CSlotRun(std::function<void()> action) : m_action(std::move(action)) {}
    void Execute() override { m_action(); }

private:
    std::function<void()> m_action;
};

// The skin's model objects as the slot's connection sees them.
class CSlotModel : public AppEngine::IAppModelConnect
{
public:
    CSlotModel(AppEngine::CSkinModel& model, System::IThreadInvoker* invoker, System::ITimerProvider* timers)
        : m_model(model), m_invoker(invoker), m_timers(timers)
    {
    }
    // Looks the object up on each call, so objects added to the skin model later are found as
    // well.
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        return m_model.GetObjects()->GetObject(identifier);
    }
    System::IThreadInvoker* GetThreadInvoker() override { return m_invoker; }
    System::ITimerProvider* GetTimerProvider() override { return m_timers; }

private:
    // None of the three is owned; they have to outlive this adapter.
    AppEngine::CSkinModel& m_model;
    System::IThreadInvoker* m_invoker;
    System::ITimerProvider* m_timers;
};

// The entries as tests/common/MenuText.h shows a native menu, one per line: caption,
// " [x]" when checked, "---" for a separator, the entries of a submenu indented below it.
inline std::string RenderItems(const std::vector<Item>& items, const std::string& indent = "")
{
    std::string text;
    for (const Item& item : items)
    {
        if (item.kind == Item::EKind::Separator)
        {
            text += indent + "---\n";
            continue;
        }
        text += indent + item.caption + (item.checked ? " [x]" : "") + "\n";
        // Submenus are rendered by recursion, two spaces further in: a checked "B" inside "A"
        // gives "A" and then "  B [x]".
        text += RenderItems(item.items, indent + "  ");
    }
    return text;
}

// A native menu's lines in the same text.
inline std::string RenderNative(HMENU menu)
{
    std::string text;
    for (const std::string& line : Orvel::Tests::MenuLines(menu))
        text += line + "\n";
    return text;
}

// Follows the captions down one submenu per step. An empty path or a caption that is not found
// gives null. The result points into the given vector, so that has to stay alive and unchanged
// while the item is used.
inline const Item* FindItem(const std::vector<Item>& items, const std::vector<std::string>& path)
{
    const std::vector<Item>* level = &items;
    const Item* found = nullptr;
    for (const std::string& caption : path)
    {
        found = nullptr;
        // The loop does not stop at a match, so of several entries with the same caption the last
        // one is taken.
        for (const Item& item : *level)
            if (item.kind != Item::EKind::Separator && item.caption == caption)
                found = &item;
        if (found == nullptr)
            return nullptr;
        level = &found->items;
    }
    return found;
}

// Forwards to the target's thread and writes down every posted command that runs:
// whether it was handed over to be deleted when done (the slot's disposals; its apply
// commands are members) and whether it ran on the target's thread.
class CRecordingSlotInvoker : public System::IThreadInvoker
{
public:
    struct SRun
    {
        bool disposal;
        bool onTarget;
    };
    explicit CRecordingSlotInvoker(System::IThreadInvoker& target) : m_target(target) {}
    bool Invoke(Core::ICommand* command, bool deleteWhenDone) override
    {
        // Passed through without a record; the runs list covers posted commands only.
        return m_target.Invoke(command, deleteWhenDone);
    }
    bool Post(Core::ICommand* command, bool deleteWhenDone) override
    {
        // The wrapper is always posted as one to delete when done, whatever the caller asked for.
        // Its destructor then applies the caller's own choice to the wrapped command.
        auto* run = new CRun(*this, command, deleteWhenDone);
        if (m_target.Post(run, true))
            return true;
        // When the post is refused the command stays with the caller. Clearing the pointer first
        // keeps the wrapper's destructor from deleting it.
        run->command = nullptr;
        delete run;
        return false;
    }
    bool IsTargetThread() override { return m_target.IsTargetThread(); }
    // Filled as commands run, not as they are posted, so a command that was dropped leaves no
    // entry.
    std::vector<SRun> runs;

private:
    struct CRun : public Core::ICommand
    {
        CRun(CRecordingSlotInvoker& owner, Core::ICommand* command, bool owned)
            : owner(owner), command(command), owned(owned)
        {
        }
        // Deletion happens here and not in Execute, so an owned command is released even if it
        // never ran.
        ~CRun() override
        {
            if (owned)
                delete command;
        }
        void Execute() override
        {
            // Recorded before the command runs, so the entry is there even while the command is
            // still at work.
            owner.runs.push_back({owned, owner.m_target.IsTargetThread()});
            if (command != nullptr)
                command->Execute();
        }
        CRecordingSlotInvoker& owner;
        Core::ICommand* command;
        bool owned;
    };
    System::IThreadInvoker& m_target;
};

class SlotOptions : public Orvel::Tests::WidgetTests::CMemoryHostTest
{
protected:
    void SetUp() override
    {
        CMemoryHostTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure())
            return;
        sampleRate.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 1000000.0, 44100.0, "Rate"));
        sampleRate.SetValue(44100.0);
        for (CCaptureParam* count : {&connectedInputs, &connectedOutputs})
            count->GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(1, 0.0, 64.0, 0.0, "Channels"));
        // Different counts for inputs and outputs, so a mix-up of the two would show.
        connectedInputs.SetValue(2.0);
        connectedOutputs.SetValue(6.0);
        for (CCaptureParam* flag : {&alive, &bypass, &trackUndo})
            flag->GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(0, 0.0, 1.0, 0.0, "Flag"));
        alive.SetValue(1.0);
        trackUndo.SetValue(1.0);
        routing.SetValue(CMIDIRoutingTable());

        // The cast selects the interface the property is registered under, since Add takes its
        // type from the argument.
        Add("plugin", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&plugin));
        Add("routing", static_cast<DataModel::Objects::ICaptureCustomProperty*>(&routing));
        Add("dsp.sample_rate", &sampleRate);
        Add("dsp.connected_inputs_count", &connectedInputs);
        Add("dsp.connected_outputs_count", &connectedOutputs);
        Add("alive", &alive);
        Add("bypass", &bypass);
        Add("track", &trackUndo);
        model.AddObject("name", static_cast<DataModel::Objects::ICaptureString*>(&name), nullptr, 0);
        model.AddObject("custom", static_cast<DataModel::Objects::ICaptureString*>(&customName), nullptr, 0);
        auto* widget = new Runtime::CDynamicObject;
        widget->AddTypedInterface<GUI::IWidget>(hostWidget, false);
        model.GetObjects()->AddObject("orvelUI.widget", widget, 1);

        config.pluginPropertyId = "plugin";
        // Not zero, so code that ignored the slot's own index would give visibly different
        // results.
        config.mappingIndex = 2;
        config.midiRoutingPropertyId = "routing";
        config.midiInputPorts = {"In A", "In B", "In C"};
        config.midiOutputPorts = {"Out A", "Out B"};
        config.bypassParamId = "bypass";
        config.trackUndoParamId = "track";
        config.nameStringId = "name";
        config.customNameStringId = "custom";
        slot.Configure(config);

        // The plug-in is loaded and stored before Connect, so the slot finds it in place from the
        // start.
        ASSERT_TRUE(gain.LoadPlugin(TestVstPath("TestVstGain"), 0));
        plugin.SetValue(gain);
        ASSERT_TRUE(slot.Connect(connect));
        // Attached last, so the counter starts at zero for the test and does not include the
        // values set above.
        for (CCaptureCustomProperty* property : {&plugin, &routing})
            property->GetCaptureEvent().Connect(&gestures);
    }
    void TearDown() override
    {
        // The counter comes off first, so nothing that disconnecting the slot may trigger reaches
        // it. It is also the last member declared and thus destroyed before the properties that
        // would still refer to it.
        for (CCaptureCustomProperty* property : {&plugin, &routing})
            property->GetCaptureEvent().Disconnect(&gestures);
        slot.Disconnect();
    }
    template <class T>
    void Add(const char* id, T* object)
    {
        // A failed assertion leaves only this helper; the caller carries on with its next
        // statement.
        ASSERT_TRUE(model.AddObject(id, object, nullptr, 0));
    }

    const IAudioPluginPropertyValue& Value() const
    {
        // Requires a plug-in value in the property, as the pointer is not checked. The same holds
        // for the routing table in Routes.
        return *Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&plugin.GetValue());
    }
    std::vector<Route> Routes() const
    {
        return Runtime::GetConstInterfaceAs<CMIDIRoutingTable>(&routing.GetValue())->GetConnections();
    }
    void SetRoutes(const std::vector<Route>& routes)
    {
        // Starts from an empty table, so the given routes replace the previous ones and are not
        // added to them.
        CMIDIRoutingTable table;
        for (const Route& route : routes)
            table.AddConnection(route);
        routing.SetValue(table);
    }
    // Runs the item's command as the menu would.
    void Run(const Item* item)
    {
        ASSERT_NE(item, nullptr);
        // The command is created for this one run and owned here, so it is deleted after Execute.
        // An item for which the slot makes no command fails the test.
        std::unique_ptr<Core::ICommand> command(slot.MakeOptionCommand(*item));
        ASSERT_NE(command, nullptr);
        command->Execute();
    }
    // Runs `inside` within the next modal loop of this thread.
    void Inside(std::function<void()> inside)
    {
        // Has to be called before the command that opens the modal loop. The posted work waits in
        // this thread's queue until that loop takes it out, and is deleted after it has run.
        host.GetThreadInvoker().Post(new CSlotRun(std::move(inside)), true);
    }
    Audio::Plugin::IAudioProcessor& Processor() { return *slot.GetPlugin()->GetAudioProcessor(); }

    // Declared ahead of the plug-in values, so it is destroyed after them.
    CTestVstModule module{"TestVstGain"};
    CVSTPluginPropertyValue gain;
    CCaptureCustomProperty plugin;
    CCaptureCustomProperty routing;
    CCaptureParam sampleRate, connectedInputs, connectedOutputs, alive, bypass, trackUndo;
    CCaptureString name{""};
    CCaptureString customName{""};
    // The mapping objects, for the tests that give the slot controls.
    CCaptureCustomProperty map;
    CCaptureParam knob0, knob1, enabled0;
    CCaptureString message{""};
    CCaptureString label0{""};
    // Refers to the capture objects above without owning them, and comes after them so that it is
    // destroyed first.
    AppEngine::CSkinModel model{nullptr, nullptr, nullptr, nullptr};
    CSlotModel connect{model, &host.GetThreadInvoker(), &host.GetTimerProvider()};
    CLoadAudioPluginConfig config;
    // Follows the model and its adapter, so the slot is gone before either of them.
    CLoadAudioPluginAction slot{nullptr, nullptr};
    CCountingCommand gestures;
};


} // namespace Orvel::Tests::SlotOptionsTest

/*
 * Checks how a hosted VST2 effect's parameters, extensions and MIDI appear on the host side. The
 * first three tests need no effect: a parameter description is mirrored into named metadata items,
 * updated, and kept out of the saved document. The others load a small test effect with
 * LoadVSTPlugin, and some of them steer or observe it through the module's Journal. The
 * CTestVstModule is created before the adapter, so the adapter is destroyed first, and Journal
 * fields that matter during loading are set between the two. The helpers at the top turn texts and
 * mirrored items into values that can be compared.
 */
#include "core/objects/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "datamodel/persistence/MetadataPersistence.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "hosting/common/PluginParamDescription.h"
#include "hosting/vst2/VSTEditorAdapter.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "serialization/XmlDataObject.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using namespace Orvel::DataModel::Objects;
using namespace Orvel::Platform::VST2;
namespace Hosting = Orvel::Audio::Hosting;

// Converts a value of the caller's choice through the description's converter, whatever the
// parameter's current value is. The converter hands over an array that must be released with
// delete[], so the text is copied first.
std::string ParamText(const CVSTHostParamAdapter& param, double value)
{
    char* text = nullptr;
    param.GetInfo().GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "(null)";
    delete[] text;
    return result;
}

// Takes the text for the parameter's current value instead, which can differ from the converter's:
// the percent test gets "50" from ParamText and "10.0 dB" from here. This buffer too belongs to
// the caller.
std::string CurrentText(const CVSTHostParamAdapter& param)
{
    const char* text = param.GetValueText();
    std::string result = text;
    delete[] text;
    return result;
}

// Gives nullptr when the item is missing or is no string, which makes EXPECT_STREQ fail cleanly.
// Unlike the texts above, the result is not freed by the callers.
const char* MirroredText(CMTSharedMetadata& metadata, const char* name)
{
    auto* item = Orvel::Runtime::GetInterfaceAs<ICaptureString>(metadata.GetItems().GetObject(name));
    return item != nullptr ? item->GetValue() : nullptr;
}

double MirroredValue(CMTSharedMetadata& metadata, const char* name)
{
    auto* item = Orvel::Runtime::GetInterfaceAs<ICaptureParam>(metadata.GetItems().GetObject(name));
    // The fallback must be a number that no test expects. Neither 0 nor -1 would do, since -1 is a
    // genuine positions count.
    return item != nullptr ? item->GetValue() : -12345.0;
}

// Listener that counts its calls, so a test can tell one notification from none or several.
class CCounter : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST(PluginParamDescription, PositionsCountByType)
{
    struct SCase
    {
        int type;
        double min;
        double max;
        int positions;
    };
    // Type 1 counts whole steps including both ends: 0 to 10 gives 11, and 0.5 to 3.4 gives 3, as
    // 3.4 - 0.5 + 1 = 3.9 is cut down. Types 0 and 3 give 2 whatever the range, here even for 0 to
    // 5. Type 2 and the unknown type 7 give -1.
    for (SCase c : {SCase{1, 0.0, 10.0, 11}, SCase{2, 0.0, 1.0, -1}, SCase{0, 0.0, 1.0, 2}, SCase{3, 0.0, 5.0, 2},
                    SCase{1, 0.5, 3.4, 3}, SCase{7, 0.0, 1.0, -1},
                    // Ranges beyond int saturate; NaN and reversed ranges give -1.
                    SCase{1, 0.0, 1e300, 2147483647}, SCase{1, -1e300, 0.0, 2147483647},
                    SCase{1, 0.0, std::nan(""), -1}, SCase{1, 10.0, -1e300, -1}})
        EXPECT_EQ(Hosting::GetParamPositionsCount(CParamInfo(c.type, c.min, c.max)), c.positions) << c.type;
}

TEST(PluginParamDescription, MirroredObjectsFollowTheDescriptionAndAreNeverSaved)
{
    CMTSharedMetadata metadata;
    CParamInfo info(1, 0.0, 4.0, 2.0, "Mode", "steps");
    // The returned event provider is the one that tells listeners about display changes. The range
    // 0 to 4 of type 1 leads to the 5 positions expected below.
    Orvel::Core::IEventProvider* changed = Hosting::CreatePluginParamDescription(metadata, info);
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ(MirroredText(metadata, "display_name"), "Mode");
    EXPECT_STREQ(MirroredText(metadata, "unit"), "steps");
    EXPECT_EQ(MirroredValue(metadata, "positions_count"), 5.0);
    EXPECT_EQ(MirroredValue(metadata, "default_value"), 2.0);
    for (const char* name : {"display_name", "unit", "positions_count", "default_value"})
    {
        // Two of the four items are strings and two are parameters, so the description is reached
        // through whichever interface the item offers.
        auto* item = Orvel::Runtime::GetConstInterfaceAs<IConstCaptureParam>(metadata.GetItems().GetObject(name));
        const Orvel::DataModel::IConstObjectInfo* description = nullptr;
        if (item != nullptr)
            description = &item->GetInfo();
        else if (auto* text =
                     Orvel::Runtime::GetConstInterfaceAs<IConstCaptureString>(metadata.GetItems().GetObject(name)))
            description = &text->GetInfo();
        ASSERT_NE(description, nullptr) << name;
        // Each mirrored item carries metadata of its own, attached to its description as user
        // data. A "persistent" entry of 0 in there is what marks the item as not to be saved.
        auto* marks = dynamic_cast<const CMTSharedMetadata*>(description->GetUserData());
        ASSERT_NE(marks, nullptr) << name;
        auto* persistent =
            Orvel::Runtime::GetConstInterfaceAs<IConstCaptureParam>(marks->GetItems().GetObject("persistent"));
        ASSERT_NE(persistent, nullptr) << name;
        EXPECT_EQ(persistent->GetValue(), 0.0) << name;
    }

    CParamInfo renamed(2, 0.0, 1.0, 0.25, "Level", "dB");
    // Updates the existing items in place. The new description has type 2, so the positions count
    // must fall from 5 to -1 and not keep its old value.
    Hosting::UpdatePluginParamDescription(metadata, renamed);
    EXPECT_STREQ(MirroredText(metadata, "display_name"), "Level");
    EXPECT_STREQ(MirroredText(metadata, "unit"), "dB");
    EXPECT_EQ(MirroredValue(metadata, "positions_count"), -1.0);
    EXPECT_EQ(MirroredValue(metadata, "default_value"), 0.25);

    // A store that lost "unit" still takes the other three.
    CMTSharedMetadata partial;
    partial.AddWritableString("display_name", CStringInfo("Name"));
    // The range starts at -1 and ends at the largest int, so it holds both the "no count" answer
    // and a saturated one.
    partial.AddWritableParam("positions_count", CParamInfo(1, -1.0, 2147483647.0));
    Hosting::UpdatePluginParamDescription(partial, renamed);
    EXPECT_STREQ(MirroredText(partial, "display_name"), "Level");
    EXPECT_EQ(MirroredValue(partial, "positions_count"), -1.0);
}

TEST(PluginParamDescription, SavingTheModelWritesNoneOfTheMirroredObjects)
{
    // A hosted parameter's mirror, and beside it a metadata item that is saved,
    // so the document shows that metadata is written at all.
    CCaptureParam param;
    param.GetWritableInfo().CopyFrom(CParamInfo(1, 0.0, 4.0, 2.0, "Mode", "steps"));
    auto* metadata = new CMTSharedMetadata();
    // From here on the metadata is reached through the parameter's description, and nothing in the
    // test deletes it.
    param.GetWritableInfo().AttachUserData(metadata, true);
    // This is the item that is saved; it shows up as locked="1" in the document.
    metadata->AddLockedParamWithDefault(true);
    ASSERT_NE(Hosting::CreatePluginParamDescription(*metadata, param.GetInfo()), nullptr);
    param.SetValue(3.0);
    Orvel::Runtime::CDynamicObjectsDictionary objects;
    const Orvel::DataModel::CDynamicObjectBuilder builder(Orvel::DataModel::GetDefaultPersistencyPolicy());
    objects.AddObject("mode", builder.CreateParamDynamicObject(&param, false), 1);
    Orvel::Serialization::CXmlDataObject xml("Preset");
    ASSERT_TRUE(Orvel::DataModel::WriteObjectsWithMetadata(xml, objects, Orvel::DataModel::GetDefaultPersistencyPolicy()));
    // The objects are dropped before the text is made, so what is checked comes from the XML
    // document alone.
    objects.Clear();
    char* text = nullptr;
    xml.SaveToText(text);
    const std::string document = text != nullptr ? text : "";
    delete[] text;
    EXPECT_NE(document.find("locked=\"1\""), std::string::npos) << document;
    for (const char* name : {"display_name", "unit", "positions_count", "default_value", "display_changed"})
        EXPECT_EQ(document.find(name), std::string::npos) << name << " in " << document;
}

TEST(VSTHostParams, PercentTextsWithoutTheDisplayExtension)
{
    CTestVstModule module("TestVstGain");
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(adapter, nullptr);
    CVSTHostParamAdapter& gain = adapter->GetVSTProcessor().GetParamsAdapter().GetAdapter(0);
    EXPECT_STREQ(gain.GetInfo().GetName(), "Gain");
    EXPECT_STREQ(gain.GetInfo().GetUnit(), "%");
    EXPECT_EQ(gain.GetInfo().GetType(), 2);
    EXPECT_EQ(gain.GetInfo().GetMax(), 1.0);
    EXPECT_EQ(ParamText(gain, 0.5), "50");
    double value = 0.0;
    // The converter works in percent while the parameter runs from 0 to 1, so "50" becomes 0.5.
    // Text that is no number is refused.
    EXPECT_TRUE(gain.GetInfo().GetValueToText().TextToValue("50", &value));
    EXPECT_EQ(value, 0.5);
    EXPECT_FALSE(gain.GetInfo().GetValueToText().TextToValue("abc", &value));
    // The effect's display and label.
    EXPECT_EQ(CurrentText(gain), "10.0 dB");
    gain.SetValueFromText("25");
    EXPECT_FLOAT_EQ(static_cast<float>(gain.GetValue()), 0.25f);
    // 1000 percent would be 10, so the value ends at the maximum of 1.
    gain.SetValueFromText("1000");
    EXPECT_EQ(gain.GetValue(), 1.0);
    // An effect that rewrites the text in place writes into a copy of ours.
    const std::string scribble = "scribble";
    gain.SetValueFromText(scribble.c_str());
    EXPECT_EQ(scribble, "scribble");
    // VST2 passes parameter values as float, and 0.4 has no exact binary form, so the comparison
    // is made in float.
    EXPECT_FLOAT_EQ(static_cast<float>(gain.GetValue()), 0.4f);
    CVSTHostParamAdapter& drive = adapter->GetVSTProcessor().GetParamsAdapter().GetAdapter(3);
    EXPECT_EQ(CurrentText(drive), "4.4"); // no label: no space
}

TEST(VSTHostParams, TheDisplayExtensionGivesTheEffectsTexts)
{
    CTestVstModule module("TestVstGain");
    // Set before loading, because the unit and the mode checked below are those the adapter has
    // right after the load.
    module.Journal().displayExtension = 1;
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(adapter, nullptr);
    CVSTHostParamAdapter& gain = adapter->GetVSTProcessor().GetParamsAdapter().GetAdapter(0);
    EXPECT_FALSE(gain.IsPercentMode());
    EXPECT_STREQ(gain.GetInfo().GetUnit(), "dB");
    // The text has the effect's own format; the percent converter would have given "50".
    EXPECT_EQ(ParamText(gain, 0.5), "v0.50");
    double value = 0.0;
    EXPECT_FALSE(gain.GetInfo().GetValueToText().TextToValue("50", &value)); // only through the effect
}

TEST(VSTHostParams, ARenamedParameterReachesTheMirroredDescription)
{
    CTestVstModule module("TestVstGain");
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(adapter, nullptr);
    CVSTHostParamAdapter& gain = adapter->GetVSTProcessor().GetParamsAdapter().GetAdapter(0);
    ASSERT_NE(gain.GetMetadata(), nullptr);
    EXPECT_STREQ(MirroredText(*gain.GetMetadata(), "display_name"), "Gain");
    auto* changed = Orvel::Runtime::GetInterfaceAs<Orvel::Core::IEventProvider>(
        gain.GetMetadata()->GetItems().GetObject("display_changed"));
    ASSERT_NE(changed, nullptr);
    CCounter fired;
    changed->AddListener(&fired);
    // The effect must already answer with new names when the callback arrives, since the callback
    // makes the host read them again. Calling VSTHostCallback directly plays the part of the
    // effect announcing a change.
    module.Journal().renameParams = 1;
    VSTHostCallback(adapter->GetEffect(), audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    EXPECT_STREQ(MirroredText(*gain.GetMetadata(), "display_name"), "Renamed");
    EXPECT_EQ(fired.count, 1);
    // The counter is a local that is destroyed before the adapter, so it has to be taken off the
    // provider while both still exist.
    Orvel::Core::ICommand* listener = &fired;
    changed->RemoveListener(listener, false);
}

TEST(VSTExtensions, StateLockBypassAndScaleThroughTheMakersExtensions)
{
    CTestVstModule module("TestVstGain");
    module.Journal().extensionsVersion = 2;
    // The flag by which a VST2 effect announces an editor; it must be in place before the load for
    // GetEditor to be of use below.
    module.Journal().extraFlags = effFlagsHasEditor;
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetExtensionsVersion(), 2);
    // Slots 0 and 1 of extensionCalls have each been hit once by loading alone. Slots 2 and 3
    // count the Lock and Unlock calls that follow.
    EXPECT_EQ(module.Journal().extensionCalls[0], 1);
    EXPECT_EQ(module.Journal().extensionCalls[1], 1);
    Orvel::Audio::Plugin::IObjectStateLock* lock = adapter->GetStateLock();
    ASSERT_NE(lock, nullptr);
    lock->Lock();
    lock->Unlock();
    EXPECT_EQ(module.Journal().extensionCalls[2], 1);
    EXPECT_EQ(module.Journal().extensionCalls[3], 1);
    // Changed only after the load, so a true result shows that the effect is asked at the time of
    // the call.
    module.Journal().bypassAnswer = 1;
    EXPECT_TRUE(adapter->GetAudioProcessor()->IsBypassed());
    ASSERT_NE(adapter->GetEditor(), nullptr);
    EXPECT_TRUE(adapter->GetEditor()->SetScaleFactor(1.5));
    EXPECT_EQ(module.Journal().lastScale, 1.5);

    CTestVstModule plain("TestVstChunk");
    std::unique_ptr<CVSTPluginAdapter> without(LoadVSTPlugin(plain.Path(), 0));
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->GetStateLock(), nullptr);
    EXPECT_EQ(plain.Journal().extensionCalls[0], 0);
    // The same answer is prepared here, but an effect without the extensions is not asked, so the
    // adapter reports no bypass.
    plain.Journal().bypassAnswer = 1;
    EXPECT_FALSE(without->GetAudioProcessor()->IsBypassed());
}

TEST(VSTSynth, MIDIFromProcessFromItsOwnThreadAndEchoedSysEx)
{
    CTestVstModule module("TestVstSynth");
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(module.Path(), 0));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetFilterProductInfo().GetCategory(), 1);
    auto* processor = adapter->GetAudioProcessor();
    Orvel::Audio::Plugin::CAudioInitSettings settings;
    settings.maxBlockSize = 64;
    processor->Init(48000.0, settings); // resumes: the effect's thread sends a note-off
    // RTLD_NOLOAD gives a handle only if the module is already in the process, so this reaches the
    // very instance the adapter runs and not a fresh copy. It also adds a reference, which the
    // dlclose below gives back.
    void* handle = dlopen(module.Path(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto* sent = static_cast<volatile int*>(dlsym(handle, "OrvelTestVstSynthThreadSent"));
    ASSERT_NE(sent, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The effect's thread writes this variable, hence the atomic read. The wait ends after ten
    // seconds at the latest; a note-off that never came then shows up as a wrong event count.
    while (__atomic_load_n(sent, __ATOMIC_SEQ_CST) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    dlclose(handle);

    Orvel::Audio::MIDI::CMIDIEvent pieces[2];
    const unsigned char dump[6] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    // One SysEx message of six bytes is handed in as two events, four bytes and then two, with
    // only the second given the time 7.
    std::memcpy(pieces[0].GetData(), dump, 4);
    pieces[0].SetSize(4);
    std::memcpy(pieces[1].GetData(), dump + 4, 2);
    pieces[1].SetSize(2);
    pieces[1].SetTime(7.0);
    Orvel::Audio::MIDI::CMIDIEventCollection input(2, pieces);
    auto in = MakeTestVstStreams(0, 64);
    auto out = MakeTestVstStreams(2, 64, true);
    Orvel::Audio::MIDI::CBufferMIDITarget midiOut(16);
    Orvel::Audio::Plugin::CAudioProcessData block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = 64;
    block.midiInput = &input;
    block.midiOutput = &midiOut;
    processor->Process(block);
    // The thread's note-off first (pending since before the block), then the echo, then the note-on.
    ASSERT_EQ(midiOut.GetCount(), 4);
    const auto& events = midiOut.GetAllEvents();
    EXPECT_EQ(events.GetAt(0).GetData()[0], 0x80);
    EXPECT_EQ(events.GetAt(1).GetData()[0], 0xF0);
    // The echo carries the time set on the second input piece, the one that completes the message.
    EXPECT_EQ(events.GetAt(1).GetTime(), 7.0);
    EXPECT_EQ(events.GetAt(1).GetData()[3], 0x4C);
    EXPECT_EQ(events.GetAt(2).GetData()[0], 0x00);
    EXPECT_EQ(events.GetAt(2).GetData()[1], 0xF7);
    // The echo comes back in events of four bytes: the six bytes fill one and half of the next,
    // whose size is still 4 with zero after the closing 0xF7.
    EXPECT_EQ(events.GetAt(2).GetData()[2], 0x00);
    EXPECT_EQ(events.GetAt(2).GetSize(), 4);
    EXPECT_EQ(events.GetAt(3).GetData()[0], 0x90);
    // Time 1 follows time 7, so the output keeps the order of arrival and is not sorted by time.
    EXPECT_EQ(events.GetAt(3).GetTime(), 1.0);
    processor->Stop();
}

} // namespace

// A hosted VST 3 plug-in's parameters as the framework's capture parameters,
// over the test bundles' controllers: kinds and positions, texts, values that
// fire once despite the plug-in's echo, pending values and renamed parameters.

#include "core/base/Command.h"
#include "core/objects/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/vst3/VST3HostParams.h"
#include "tests/datamodel/AllocationCounter.h"
#include "tests/hosting/vst3/TestVst3Parts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Orvel::Audio::VST3Host;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CTestVst3Parts;

// Reads a number back from the metadata items a skin would look up by name. A missing item, or one
// that is no ICaptureParam, gives -12345.0. That differs from the expected values here, including
// the -1.0 of a continuous parameter, so a lost item fails the comparison and does not crash.
double VST3MirroredValue(const CVST3HostParamAdapter& param, const char* name)
{
    auto* item = Orvel::Runtime::GetInterfaceAs<ICaptureParam>(
        param.GetDescription().GetMetadata()->GetItems().GetObject(name));
    return item != nullptr ? item->GetValue() : -12345.0;
}

// The text counterpart: an absent item, or one of another type, reads as "(none)", which no test
// expects.
std::string VST3MirroredText(const CVST3HostParamAdapter& param, const char* name)
{
    auto* item = Orvel::Runtime::GetInterfaceAs<ICaptureString>(
        param.GetDescription().GetMetadata()->GetItems().GetObject(name));
    return item != nullptr ? item->GetValue() : "(none)";
}

// ValueToText hands over an array that the caller must free with delete[]. The pointer starts as
// null and stays so when no text is written; "(null)" makes that case comparable, and delete[] on
// null does nothing.
std::string VST3ValueText(const CVST3HostParamAdapter& param, double value)
{
    char* text = nullptr;
    param.GetInfo().GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "(null)";
    delete[] text;
    return result;
}

// A listener that counts its calls. The tests keep it on the stack, so it has to be disconnected
// before it goes out of scope.
class CVST3EventCount : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// Says "not now" until told otherwise, and counts the requests.
class CVST3TestSynchroniser : public IThreadUpdateNotifier
{
public:
    bool IsUpdateThread() const override { return now; }
    // The first request returns 0 and later ones 1: the old count is tested, then raised.
    int RequestUpdate() override { return requests++ > 0 ? 1 : 0; }
    bool now = false;
    int requests = 0;
};

TEST(VST3HostParams, KindsPositionsAndTheExposedCount)
{
    CTestVst3Parts parts("TestVst3Params");
    ASSERT_TRUE(parts.IsReady());
    CVST3HostParamsAdapter params(parts.Controller());
    // 20 parameters; the last automatable one has index 9.
    EXPECT_EQ(params.GetParameterCount(), 20);
    // The exposed count runs up to the last automatable parameter: index 9 gives 9 + 1 = 10.
    // Indices 10 to 19 still exist for IndexOfId, but IndexOfEditableId answers -1 for them, as
    // for 1019.
    EXPECT_EQ(params.GetCount(), 10);
    EXPECT_EQ(params.IndexOfId(1019), 19);
    EXPECT_EQ(params.IndexOfEditableId(1019), -1);
    EXPECT_EQ(params.IndexOfEditableId(1009), 9);
    EXPECT_EQ(params.IndexOfId(4242), -1);
    EXPECT_EQ(params.GetParamId(2), 1002u);

    // Type 2 is real, 1 integer and 0, checked further down, the switch. Steps alone don't decide
    // it: four steps make an integer when the plain range is 0..4 and a real when it is 0..1. The
    // position count is steps + 1, or -1 without steps.
    struct SKind
    {
        int index;
        int type;
        double positions;
        double min;
        double max;
    } kinds[] = {
        {0, 2, -1.0, 0.0, 10.0}, // continuous
        {1, 2, 5.0, 0.0, 1.0},   // 4 steps over 0..1: real, with 5 positions
        {2, 1, 5.0, 0.0, 4.0},   // 4 steps over 0..4: integer
    };
    for (const SKind& kind : kinds)
    {
        const CVST3HostParamAdapter& param = params.GetAdapter(kind.index);
        EXPECT_EQ(param.GetInfo().GetType(), kind.type) << kind.index;
        EXPECT_EQ(VST3MirroredValue(param, "positions_count"), kind.positions) << kind.index;
        EXPECT_EQ(param.GetInfo().GetMin(), kind.min) << kind.index;
        EXPECT_EQ(param.GetInfo().GetMax(), kind.max) << kind.index;
    }

    CTestVst3Parts bypass("TestVst3Editor"); // has a bypass parameter, one step
    ASSERT_TRUE(bypass.IsReady());
    CVST3HostParamsAdapter withBypass(bypass.Controller());
    const int index = withBypass.IndexOfId(2000);
    // IndexOfId answers -1 for an unknown id, so the test stops here before that could be used as
    // an index.
    ASSERT_GE(index, 0);
    EXPECT_EQ(withBypass.GetAdapter(index).GetInfo().GetType(), 0);
    // One step means two positions, off and on.
    EXPECT_EQ(VST3MirroredValue(withBypass.GetAdapter(index), "positions_count"), 2.0);
}

TEST(VST3HostParams, PlainValuesTextsAndTheDescription)
{
    CTestVst3Parts parts("TestVst3Stereo");
    ASSERT_TRUE(parts.IsReady());
    CVST3HostParamsAdapter params(parts.Controller());
    ASSERT_EQ(params.GetCount(), 1);
    CVST3HostParamAdapter& gain = params.GetAdapter(0);
    // The bundle's plain value is ten times the normalised one.
    EXPECT_EQ(gain.GetValue(), 5.0);
    // The normalised default 0.5 becomes 0.5 * 10 = 5.0, in the same plain units as the current
    // value.
    EXPECT_EQ(gain.GetInfo().GetDefault(), 5.0);
    EXPECT_STREQ(gain.GetInfo().GetName(), "Gain");
    EXPECT_STREQ(gain.GetInfo().GetUnit(), "dB");
    EXPECT_EQ(VST3MirroredText(gain, "display_name"), "Gain");
    EXPECT_EQ(VST3MirroredValue(gain, "default_value"), 5.0);
    // The controller's text of the normalised value; its parse back to plain.
    EXPECT_EQ(VST3ValueText(gain, 2.5), "0.250");
    // The caller owns this array too. The check on it is an EXPECT, which does not leave the test,
    // so the delete[] is still reached.
    const char* text = gain.GetValueText();
    EXPECT_STREQ(text, "0.500 dB");
    delete[] text;
    double value = 0.0;
    // The text is read as a normalised value: "0.75" parses to 0.75 and comes back as the plain
    // 7.5.
    EXPECT_TRUE(gain.GetInfo().GetValueToText().TextToValue("0.75", &value));
    EXPECT_EQ(value, 7.5);
    EXPECT_FALSE(gain.GetInfo().GetValueToText().TextToValue("loud", &value));
    // Text takes the same route: "0.2" is plain 2.0 and arrives at the controller as 0.2. With no
    // synchroniser set, it arrives before the call returns.
    gain.SetValueFromText("0.2");
    EXPECT_EQ(parts.Controller()->getParamNormalized(1000), 0.2);
    // The position is the normalised value.
    EXPECT_EQ(gain.GetInfo().GetPositionMapper().ValueToPosition(2.5), 0.25);
    EXPECT_EQ(gain.GetInfo().GetPositionMapper().PositionToValue(0.5), 5.0);

    // Detached, it answers nothing and takes nothing.
    params.Detach();
    EXPECT_EQ(gain.GetValue(), 0.0);
    EXPECT_EQ(gain.GetInfo().GetMax(), 0.0);
    EXPECT_EQ(VST3ValueText(gain, 2.5), "(null)");
    // Both directions are tried against this count: a set from the host and an edit reported by
    // the plug-in.
    const int sets = parts.Journal()->paramSets;
    gain.SetValue(9.0);
    params.OnPerformEdit(1000, 0.9);
    EXPECT_EQ(parts.Journal()->paramSets, sets);
}

TEST(VST3HostParams, ANewValueFiresOnceDespiteTheEchoAndTheSameValueDoesNothing)
{
    CTestVst3Parts parts("TestVst3Params");
    ASSERT_TRUE(parts.IsReady());
    CVST3HostParamsAdapter params(parts.Controller());
    // The echo reaches the collection as the component handler would pass it on.
    class CEchoToParams : public Orvel::Platform::VST3::IComponentHandler
    {
    public:
        explicit CEchoToParams(CVST3HostParamsAdapter& params) : m_params(params) {}
        Orvel::Platform::VST3::tresult queryInterface(const Orvel::Platform::VST3::TUID, void** obj) override
        {
            *obj = nullptr;
            return Orvel::Platform::VST3::kNoInterface;
        }
        // Fixed counts, because the handler lives on the stack and must not be deleted through
        // release().
        Orvel::Platform::VST3::uint32 addRef() override { return 1; }
        Orvel::Platform::VST3::uint32 release() override { return 1; }
        Orvel::Platform::VST3::tresult beginEdit(Orvel::Platform::VST3::ParamID) override { return 0; }
        // The echo arrives while SetValue is still running, as echoesSent already shows 1 when it
        // returns. The collection must recognise the value it has just taken, or the change event
        // would fire a second time.
        Orvel::Platform::VST3::tresult performEdit(Orvel::Platform::VST3::ParamID id, double value) override
        {
            m_params.OnPerformEdit(id, value);
            return 0;
        }
        Orvel::Platform::VST3::tresult endEdit(Orvel::Platform::VST3::ParamID) override { return 0; }
        Orvel::Platform::VST3::tresult restartComponent(Orvel::Platform::VST3::int32) override { return 0; }

    private:
        CVST3HostParamsAdapter& m_params;
    } echo(params);
    // From here the controller holds a pointer to a local object, so it must be set back to null
    // before the test ends.
    parts.Controller()->setComponentHandler(&echo);
    parts.Journal()->echoEdits = 1;

    CVST3HostParamAdapter& gain = params.GetAdapter(0);
    CVST3EventCount changes;
    gain.GetValueChangedEvent().AddListener(&changes);
    const int sets = parts.Journal()->paramSets;
    // Plain 5.0 is the normalised 0.5 already held, so neither the controller nor the listener
    // hears of it.
    gain.SetValue(5.0); // the value it holds
    EXPECT_EQ(parts.Journal()->paramSets, sets);
    EXPECT_EQ(changes.count, 0);
    // Plain 8.0 goes out as 0.8: one set, one echo, and one event for both.
    gain.SetValue(8.0);
    EXPECT_EQ(parts.Journal()->paramSets, sets + 1);
    EXPECT_EQ(parts.Journal()->echoesSent, 1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(params.GetCurrentValue(0), 0.8);
    // The plug-in's own edit fires once too; one outside the exposed ones fires nothing.
    params.OnPerformEdit(1000, 0.3);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(params.GetCurrentValue(0), 0.3);
    // Id 1015 is index 15, past the ten exposed parameters, yet its current value is still
    // tracked.
    params.OnPerformEdit(1015, 0.7);
    EXPECT_EQ(params.GetCurrentValue(15), 0.7);
    // The listener is destroyed before the collection, being declared later, so it has to leave
    // the event first.
    gain.GetValueChangedEvent().Disconnect(&changes);
    parts.Controller()->setComponentHandler(nullptr);
}

TEST(VST3HostParams, ValuesOffTheUpdateThreadWaitAndApplyWithoutAllocating)
{
    CTestVst3Parts parts("TestVst3Params");
    ASSERT_TRUE(parts.IsReady());
    CVST3HostParamsAdapter params(parts.Controller());
    CVST3TestSynchroniser synchroniser;
    // Without a synchroniser, values go straight to the controller, as in the tests above. With
    // this one, now is false, so they are stored and an update is requested.
    params.SetSynchroniser(&synchroniser);
    const int sets = parts.Journal()->paramSets;
    params.GetAdapter(0).SetValue(2.0);
    // The silent setter is deferred in the same way: plain 9.0 waits as 0.9 and makes the second
    // request.
    params.GetAdapter(3).SetPlainValueSilently(9.0);
    EXPECT_EQ(parts.Journal()->paramSets, sets);
    EXPECT_EQ(synchroniser.requests, 2);
    EXPECT_EQ(params.GetCurrentValue(0), 0.2); // the processor sees it at once
    {
        // The counter's scope holds just the apply call, as the setup before it may allocate.
        Orvel::Tests::CAllocationCounter counter;
        params.ApplyPendingValues();
        EXPECT_EQ(counter.GetCount(), 0);
    }
    // Two parameters were pending, so two sets arrive, and the controller's own values change now.
    EXPECT_EQ(parts.Journal()->paramSets, sets + 2);
    EXPECT_EQ(parts.Controller()->getParamNormalized(1000), 0.2);
    EXPECT_EQ(parts.Controller()->getParamNormalized(1003), 0.9);
    params.ApplyPendingValues(); // nothing pending any more
    EXPECT_EQ(parts.Journal()->paramSets, sets + 2);
    // On the update thread it goes at once.
    synchroniser.now = true;
    params.GetAdapter(0).SetValue(4.0);
    EXPECT_EQ(parts.Journal()->paramSets, sets + 3);
    EXPECT_EQ(synchroniser.requests, 2);
}

TEST(VST3HostParams, ARefreshMirrorsRenamedParametersAndTellsTheSkin)
{
    CTestVst3Parts parts("TestVst3Params");
    ASSERT_TRUE(parts.IsReady());
    CVST3HostParamsAdapter params(parts.Controller());
    CVST3HostParamAdapter& gain = params.GetAdapter(0);
    auto* metadata = gain.GetDescription().GetMetadata();
    // The skin is told through an event stored among the metadata items. The lookup gives null if
    // the item is missing or no event provider, hence the ASSERT before it is used.
    auto* displayChanged =
        Orvel::Runtime::GetInterfaceAs<Orvel::Core::IEventProvider>(metadata->GetItems().GetObject("display_changed"));
    ASSERT_NE(displayChanged, nullptr);
    CVST3EventCount shown;
    displayChanged->AddListener(&shown);
    // The controller now reports other names; RefreshInfos has to read them again and update the
    // mirrored items.
    parts.Journal()->renamed = 1;
    params.RefreshInfos();
    EXPECT_EQ(VST3MirroredText(gain, "display_name"), "Level");
    EXPECT_EQ(VST3MirroredText(gain, "unit"), "LU");
    EXPECT_EQ(VST3MirroredValue(params.GetAdapter(1), "positions_count"), 5.0); // still step count + 1
    // Name and unit both changed, but the refresh announces them with one event.
    EXPECT_EQ(shown.count, 1);
    displayChanged->Disconnect(&shown);
}

} // namespace

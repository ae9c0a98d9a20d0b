// "CopyObject" and "PasteObject" inside a loaded model section, registered as
// the skin UI element handler registers them, over the desktop clipboard of
// the memory backend. A paste action is enabled only while the clipboard holds
// its format; a paste that then fails shows its box headless, which writes
// "caption: text" to stderr.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "actions/kinds/GUIActionKinds.h"
#include "actions/objects/ObjectClipboardData.h"
#include "core/system/ClipboardExchange.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/description/ParamInfo.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "platform/winui/queue/testing.h"
#include "serialization/DataStream.h"
#include "serialization/ObjectClipboard.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
namespace Obj = DataModel::Objects;
namespace T = Orvel::WinUi::Testing;

// The tests compare the whole captured output with this line, newline included, so a second box or
// other stray output fails them too.
constexpr char kPasteErrorLine[] = "Paste Error: Could not paste data from clipboard.\n";
// The object format of a parameter copied without applicative type.
constexpr char kParamFormatNoType[] =
    "_ZentrikAudio_-[]-{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";

// Tests load a section with Load, fire its actions by id with Run or RunHeadless, then read the
// result from the model's objects or from the clipboard. The clipboard does not belong to the
// fixture object, so SetUp has to empty it.
class ObjectClipboardActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend is chosen before the clipboard is first fetched, so that Clear() and all
        // later calls work on the same clipboard.
        T::UseMemoryBackend();
        // The factories must be in place before Load, which builds the ACTION elements. A failed
        // assertion here also keeps the test body from running.
        ASSERT_TRUE(GUIActions::RegisterGUIActionFactories(host.factory));
        ASSERT_TRUE(Clipboard().Clear());
    }

    // The section's objects: parameters with a unit (one that does not clip
    // by itself) and strings; the model makes "alive", which the pastes use.
    bool Load(const std::string& uses, const std::string& body)
    {
        // "other" has no default and reads 0 until something is pasted into it. With max='10', the
        // values that a paste can leave in it run from 0 to 10.
        return host.LoadUsing(uses, "<PARAM id='gain' max='10' default='2.5' unit='dB'/>"
                                    "<PARAM id='other' max='10' unit='dB' clip_value='false'/>"
                                    "<STRING id='name'/><STRING id='copy'/>" +
                                        body);
    }
    // The id must name an action of the loaded section, because the object found is used without a
    // check.
    void Run(const char* id) { host.Get<Obj::IConstAction>(id)->Execute(); }
    // Runs the action half a second after the clipboard last changed (the
    // pastes' timers have fired); what its boxes wrote.
    std::string RunHeadless(const char* id)
    {
        // The tick comes first because a paste acts on the enabled state that its timer last
        // worked out. Without it, a paste run straight after a copy would still be disabled and do
        // nothing. It also stays outside the capture, so only the action's own output is returned.
        timers.TickAll();
        ::testing::internal::CaptureStderr();
        Run(id);
        return ::testing::internal::GetCapturedStderr();
    }
    // This also reaches the parameters that a paste publishes under its own id, such as
    // "pasteOther.enabled".
    Obj::ICaptureParam& Param(const char* id) { return *host.Get<Obj::ICaptureParam>(id); }
    Obj::ICaptureString& Text(const char* id) { return *host.Get<Obj::ICaptureString>(id); }
    static System::IClipboard& Clipboard() { return GUI::GetSystemClipboard(); }
    static std::string ClipboardText()
    {
        char* text = nullptr;
        if (!System::GetUnicodeText(Clipboard(), text))
            return "<none>";
        // The text arrives in an array that the caller must free. The owner lives until the
        // returned std::string has been built from it.
        const std::unique_ptr<char[]> owned(text);
        return text != nullptr ? text : "<null>";
    }

    // Declared before the host, which is given its address: the provider is built first and
    // destroyed last.
    Orvel::Tests::CHandTickedTimerProvider timers;
    CModelSectionHost host{&timers};
};

TEST_F(ObjectClipboardActions, TextCopiesValueTextsWithoutUnitAndPastesThemBackClamped)
{
    ASSERT_TRUE(
        Load("copyGain;pasteOther;copyName;pasteCopy;pasteGainText",
             "<ACTION type='CopyObject' id='copyGain' object_id='gain' applicative_type='system::text'/>"
             "<ACTION type='PasteObject' id='pasteOther' object_id='other' applicative_type='system::text'/>"
             "<ACTION type='CopyObject' id='copyName' object_id='name' applicative_type='system::text'/>"
             "<ACTION type='PasteObject' id='pasteCopy' object_id='copy' applicative_type='system::text'/>"
             "<ACTION type='PasteObject' id='pasteGainText' object_id='gain' "
             "applicative_type='system::text'/>"))
        << ::testing::PrintToString(host.Problems());
    // 3.5 lies inside the range of both parameters, so neither the copy nor the first paste has
    // anything to clamp.
    Param("gain").SetValue(3.5);
    Run("copyGain");
    char* expected = nullptr;
    // The expected text comes from the parameter's own converter, so the test does not fix how
    // many decimals are written. The converter allocates the text, and the owner below frees it.
    Param("gain").GetInfo().GetValueToText().ValueToText(3.5, &expected);
    const std::unique_ptr<char[]> owned(expected);
    EXPECT_EQ(ClipboardText(), expected);
    // "gain" is declared with the unit dB, so this would fail if the copy used the text with its
    // unit.
    EXPECT_EQ(ClipboardText().find("dB"), std::string::npos);
    {
        // The model sleeps while the paste writes: "alive" goes to 0 and back.
        CEventCounter aliveChanges(Param("alive").GetValueChangedEvent());
        // The block ends the counter's life before the later pastes, which change "alive" as well.
        EXPECT_EQ(RunHeadless("pasteOther"), "");
        EXPECT_EQ(aliveChanges.count, 2);
    }
    // "other" still read 0 before, so 3.5 can only have come through the clipboard text.
    EXPECT_DOUBLE_EQ(Param("other").GetValue(), 3.5);
    EXPECT_DOUBLE_EQ(Param("alive").GetValue(), 1.0) << "restored after the paste";

    // The text mixes ASCII with UTF-8 characters of two and three bytes, so a conversion that
    // loses or splits any of them shows up in both the copy and the paste.
    const char* text = "na\xC3\xAFve \xE2\x82\xAC \xE6\x97\xA5";
    Text("name").SetValue(text);
    Run("copyName");
    EXPECT_EQ(ClipboardText(), text);
    EXPECT_EQ(RunHeadless("pasteCopy"), "");
    EXPECT_STREQ(Text("copy").GetValue(), text);

    // Text from anywhere into a parameter that does not clip by itself.
    struct Case
    {
        const char* text;
        bool pasted;
        // What "other" reads after the row. A refused row expects the value left by the row before
        // it, so the order of the rows matters.
        double value;
    };
    // 25 is clamped to the maximum 10 and -3 to the minimum 0. 7.5 then sets a value that is
    // neither limit, so a refused text that was clamped after all would be noticed. "1e999" is too
    // large for a double and is refused like "inf", not clamped to 10 like "25".
    const Case cases[] = {
        {"25", true, 10.0},  {"-3", true, 0.0},    {"7.5", true, 7.5},    {"nan", false, 7.5},
        {"inf", false, 7.5}, {"-inf", false, 7.5}, {"1e999", false, 7.5}, {"loud", false, 7.5},
    };
    for (const Case& c : cases)
    {
        // Emptied for each row, so nothing from an earlier row or copy lies beside the new text.
        ASSERT_TRUE(Clipboard().Clear());
        ASSERT_TRUE(System::SetUnicodeText(Clipboard(), c.text));
        EXPECT_EQ(RunHeadless("pasteOther"), c.pasted ? "" : kPasteErrorLine) << c.text;
        EXPECT_DOUBLE_EQ(Param("other").GetValue(), c.value) << c.text;
    }
    // No text: the paste is disabled and does nothing.
    ASSERT_TRUE(Clipboard().Clear());
    // The tick inside RunHeadless sees the empty clipboard and disables the paste, so no box
    // appears. "loud" did show one, because there the clipboard held text and the paste was
    // enabled.
    EXPECT_EQ(RunHeadless("pasteGainText"), "");
    EXPECT_DOUBLE_EQ(Param("pasteGainText.enabled").GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(Param("gain").GetValue(), 3.5);
    EXPECT_DOUBLE_EQ(Param("alive").GetValue(), 1.0);
}

// Sets copies with and without an applicative type against three pastes. A paste with a type needs
// a copy with the same type, a paste without one takes either copy, and the kind of object has to
// match in both cases.
TEST_F(ObjectClipboardActions, ObjectFormatsCarryApplicativeTypeAndKind)
{
    ASSERT_TRUE(Load("copyPlain;copyGainType;copyName;pasteGain;pasteAny;pasteString",
                     "<ACTION type='CopyObject' id='copyPlain' object_id='gain'/>"
                     "<ACTION type='CopyObject' id='copyGainType' object_id='gain' applicative_type='Gain'/>"
                     "<ACTION type='CopyObject' id='copyName' object_id='name'/>"
                     "<ACTION type='PasteObject' id='pasteGain' object_id='other' applicative_type='Gain'/>"
                     "<ACTION type='PasteObject' id='pasteAny' object_id='other'/>"
                     "<ACTION type='PasteObject' id='pasteString' object_id='copy'/>"))
        << ::testing::PrintToString(host.Problems());
    // The value is only as fresh as the last tick. Each use below follows a RunHeadless, which
    // ticks the timers of all pastes and not just of the one it runs.
    const auto enabled = [&](const char* paste)
    { return Param((std::string(paste) + ".enabled").c_str()).GetValue(); };
    Param("gain").SetValue(6.0);
    Run("copyPlain");
    EXPECT_TRUE(Clipboard().HasData(kParamFormatNoType));
    // The paste asks for "Gain" but the copy names no type, so it stays disabled: no box is shown
    // and "other" keeps its 0.
    EXPECT_EQ(RunHeadless("pasteGain"), "");
    EXPECT_DOUBLE_EQ(enabled("pasteGain"), 0.0) << "the copy has no applicative type";
    EXPECT_DOUBLE_EQ(Param("other").GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(enabled("pasteString"), 0.0) << "a parameter is no string";
    EXPECT_EQ(RunHeadless("pasteAny"), "");
    EXPECT_DOUBLE_EQ(Param("other").GetValue(), 6.0);

    // A second copy replaces the first; the typed copy suits both pastes.
    Param("gain").SetValue(4.0);
    // 4.0 differs from the 6.0 already in "other", so the next paste shows that the second copy
    // arrived.
    Run("copyGainType");
    EXPECT_FALSE(Clipboard().HasData(kParamFormatNoType));
    EXPECT_EQ(RunHeadless("pasteGain"), "");
    EXPECT_DOUBLE_EQ(Param("other").GetValue(), 4.0);
    // Reset so that the 4.0 below must come from "pasteAny" and is not left over from "pasteGain".
    Param("other").SetValue(0.0);
    EXPECT_EQ(RunHeadless("pasteAny"), "");
    EXPECT_DOUBLE_EQ(Param("other").GetValue(), 4.0);

    Text("name").SetValue("words");
    Run("copyName");
    // Neither the copy nor this paste names a type, so the match rests on the kind alone. The same
    // tick turns "pasteAny" off, since its target is a parameter.
    EXPECT_EQ(RunHeadless("pasteString"), "");
    EXPECT_DOUBLE_EQ(enabled("pasteAny"), 0.0) << "a string is no parameter";
    EXPECT_STREQ(Text("copy").GetValue(), "words");
    EXPECT_DOUBLE_EQ(Param("alive").GetValue(), 1.0);
}

// A string copied as a file path is put on the clipboard as a file drop, and the matching paste
// reads it back into another string. The test never creates the file, so the path alone is
// carried.
TEST_F(ObjectClipboardActions, FilePathsTravelAsOneFileLists)
{
    ASSERT_TRUE(Load(
        "copyPath;pastePath;copyGainPath",
        "<ACTION type='CopyObject' id='copyPath' object_id='name' applicative_type='system::filepath'/>"
        "<ACTION type='PasteObject' id='pastePath' object_id='copy' applicative_type='system::filepath'/>"
        "<ACTION type='CopyObject' id='copyGainPath' object_id='gain' "
        "applicative_type='system::filepath'/>"))
        << ::testing::PrintToString(host.Problems());
    Text("name").SetValue("/music/take \xC3\xA9.wav");
    Run("copyPath");
    char* path = nullptr;
    ASSERT_TRUE(System::GetDroppedFile(Clipboard(), path));
    // The temporary owner frees the path, but only after the comparison has finished.
    EXPECT_STREQ(std::unique_ptr<char[]>(path).get(), "/music/take \xC3\xA9.wav");
    EXPECT_EQ(RunHeadless("pastePath"), "");
    EXPECT_STREQ(Text("copy").GetValue(), "/music/take \xC3\xA9.wav");

    // A parameter has no path: the clipboard stays empty.
    Run("copyGainPath");
    // The path from "copyPath" was on the clipboard until now, so this also shows that the copy
    // without a path removed the earlier file list.
    EXPECT_FALSE(System::HasFileDrop(Clipboard()));
    EXPECT_EQ(RunHeadless("pastePath"), "");
    EXPECT_DOUBLE_EQ(Param("pastePath.enabled").GetValue(), 0.0);
}

// The enabled parameter changes on the timer and not at the moment of the copy, so each step below
// changes the clipboard first and ticks afterwards.
TEST_F(ObjectClipboardActions, PasteEnabledFollowsTheClipboardEveryHalfSecond)
{
    ASSERT_TRUE(Load("copyGain;paste;paste.enabled",
                     "<ACTION type='CopyObject' id='copyGain' object_id='gain' applicative_type='Gain'/>"
                     "<ACTION type='PasteObject' id='paste' object_id='other' applicative_type='Gain'/>"))
        << ::testing::PrintToString(host.Problems());
    Obj::ICaptureParam& enabled = Param("paste.enabled");
    // The section holds a copy and a paste but starts one timer in all. Its period is 500 ms.
    ASSERT_EQ(timers.TimerCount(), 1u);
    EXPECT_EQ(timers.PeriodOf(timers.Commands().front()), 500.0);
    EXPECT_DOUBLE_EQ(enabled.GetValue(), 0.0) << "an empty clipboard at connection";

    Run("copyGain");
    timers.TickAll();
    EXPECT_DOUBLE_EQ(enabled.GetValue(), 1.0);
    // The write made by the tick leaves no capture open on the parameter.
    EXPECT_FALSE(enabled.IsCaptured());

    // Other data: off at the next tick; a tick without change writes nothing.
    ASSERT_TRUE(Clipboard().Clear());
    ASSERT_TRUE(System::SetUnicodeText(Clipboard(), "text"));
    timers.TickAll();
    EXPECT_DOUBLE_EQ(enabled.GetValue(), 0.0);
    // Set by hand to a value that does not fit the text on the clipboard. A tick that worked the
    // state out again would write 0, so the 1 that remains proves that an unchanged clipboard is
    // skipped.
    enabled.SetValue(1.0);
    timers.TickAll();
    EXPECT_DOUBLE_EQ(enabled.GetValue(), 1.0) << "the clipboard did not change";

    // Disconnecting the model must also remove the paste's timer, or the provider would keep a
    // command of a disconnected action.
    host.model.Disconnect();
    EXPECT_EQ(timers.TimerCount(), 0u);
}

TEST_F(ObjectClipboardActions, AMissingObjectFailsTheLinkAndItsCopyLeavesTheClipboard)
{
    EXPECT_FALSE(Load("copyLost;pasteLost", "<ACTION type='CopyObject' id='copyLost' object_id='lost'/>"
                                            "<ACTION type='PasteObject' id='pasteLost' object_id='gone'/>"));
    const std::vector<std::string> problems = host.Problems();
    // Looks for the exact line anywhere in the list, so the test depends neither on the order of
    // the problems nor on others being reported beside them.
    const auto has = [&](const std::string& text)
    { return std::find(problems.begin(), problems.end(), text) != problems.end(); };
    EXPECT_TRUE(has("0:lost: Unknown identifier (object does not exist)."))
        << ::testing::PrintToString(problems);
    EXPECT_TRUE(has("0:gone: Unknown identifier (object does not exist)."))
        << ::testing::PrintToString(problems);

    ASSERT_TRUE(System::SetUnicodeText(Clipboard(), "kept"));
    // The actions can still be fetched and run after the failed link. A copy without an object
    // returns before it touches the clipboard's text.
    Run("copyLost");
    EXPECT_EQ(ClipboardText(), "kept");
    EXPECT_EQ(RunHeadless("pasteLost"), "");
    EXPECT_DOUBLE_EQ(Param("pasteLost.enabled").GetValue(), 0.0) << "nothing to paste into";
}

// A model object's value that writes down the "ApplicativeContext" its
// serialisation sees.
class CContextRecordingValue : public virtual Serialization::IValueSerialize,
                               public virtual Serialization::IValueDeSerialize,
                               public virtual Serialization::ISerialize,
                               public virtual Serialization::IDeSerialize
{
public:
    // The holder is given the object itself and comes back through the stream overload below,
    // which is where the context is recorded.
    bool Serialize(Serialization::IWriteDataHolder& out) const override { return out.WriteObject(*this); }
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        seen = ContextText(out.GetContext());
        return out.WriteInt("v", value);
    }
    bool DeSerialize(const Serialization::IReadDataHolder& in) override { return in.ReadObject(*this); }
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        // Taken from the reading stream, so it shows the receiver's context and not the one used
        // for writing.
        seen = ContextText(in.GetContext());
        return in.ReadInt("v", value);
    }

    int value = 0;
    // Mutable because the const Serialize has to record into it.
    mutable std::string seen;

private:
    static std::string ContextText(const Core::IConstNamedAttributes* context)
    {
        const char* text = context != nullptr ? context->GetValue("ApplicativeContext") : nullptr;
        return text != nullptr ? text : "<none>";
    }
};

// Uses the provider and the receiver directly, without a model or the fixture, so it has to choose
// the backend and empty the clipboard itself.
TEST(ObjectClipboardData, ContextsReachTheObjectsSerialisation)
{
    T::UseMemoryBackend();
    System::IClipboard& clipboard = GUI::GetSystemClipboard();
    ASSERT_TRUE(clipboard.Clear());
    CContextRecordingValue source;
    source.value = 7;
    Runtime::CDynamicObject sourceObject;
    // The object is given a pointer to "source", which is declared earlier and therefore outlives
    // it.
    sourceObject.AddTypedInterface<Serialization::IValueSerialize>(&source, false);
    CObjectDataProvider provider;
    provider.SetApplicativeType("Rec");
    provider.SetContext("undo");
    provider.SetObject(&sourceObject);
    // An object of no known kind: nothing follows the identifier.
    const char* format = "_ZentrikAudio_-[Rec]-{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";
    // The applicative type stands in the first brackets, followed by the object identifier. A
    // parameter adds a second identifier for its kind, as kParamFormatNoType shows with empty
    // brackets.
    EXPECT_EQ(provider.GetFormatName(), format);
    // A name other than the provider's own format is refused.
    EXPECT_FALSE(provider.SaveDataForType(clipboard, "another format"));
    ASSERT_TRUE(provider.SaveDataForType(clipboard, format));
    EXPECT_EQ(source.seen, "undo");
    EXPECT_TRUE(clipboard.HasData(format));

    CContextRecordingValue target;
    Runtime::CDynamicObject targetObject;
    targetObject.AddTypedInterface<Serialization::IValueDeSerialize>(&target, false);
    GUIActions::CObjectDataReceiver receiver;
    receiver.SetApplicativeType("Rec");
    // Deliberately not the writer's "undo": reading "preset" below proves that the context is set
    // on each side and does not travel with the data.
    receiver.SetContext("preset");
    receiver.SetObject(&targetObject);
    ASSERT_TRUE(receiver.CanLoadData(clipboard));
    ASSERT_TRUE(receiver.LoadData(clipboard));
    EXPECT_EQ(target.value, 7);
    EXPECT_EQ(target.seen, "preset");

    provider.SetContext("");
    provider.SetObject(&sourceObject);
    // A null format name is accepted as well. The stream no longer shows the earlier "undo", so
    // the changed context reached this save.
    ASSERT_TRUE(provider.SaveDataForType(clipboard, nullptr));
    EXPECT_EQ(source.seen, "<none>");
    receiver.Disconnect();
    // The clipboard still holds the matching format from the save above, so both refusals come
    // from the disconnected receiver.
    EXPECT_FALSE(receiver.CanLoadData(clipboard));
    EXPECT_FALSE(receiver.LoadData(clipboard));
}

} // namespace

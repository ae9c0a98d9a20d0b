/*
 * Checks a formatter that fills a text template from a parameter and its description, and a link
 * that writes this text into a string capture. The formatter needs a description from SetInfo
 * before it yields any text, and it prefers display items in the description's metadata over the
 * description's own name and unit. It announces changes through an event; changes of the display
 * items go through an invoker when one is given, so that a burst is handled once and on that
 * invoker's thread. The link builds on the formatter and adds its own rules about when the target
 * is written.
 */
#include "core/timers/MessageLoop.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/links/CaptureParamToStringLink.h"
#include "datamodel/capture/links/ParamDataToText.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace
{

using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;

// Format hands back a new array that the caller owns, so it goes straight into a unique_ptr that
// frees it with delete[]. The pointer stays null when the formatter has no description, shown here
// as "<null>".
std::string FormatOf(const CParamDataToText& text, const IConstCaptureParam& param)
{
    char* out = nullptr;
    text.Format(param, &out);
    std::unique_ptr<char[]> owned(out);
    return owned != nullptr ? std::string(owned.get()) : std::string("<null>");
}

// "Gain": -60 to 12 dB, value 3.14.
struct SGain
{
    // The range is set before the value, so 3.14 already lies inside it when stored. No default is
    // given, which is why "{default}" prints 0.0.
    CCaptureParam param;
    SGain()
    {
        CParamInfo& info = param.GetWritableInfo();
        info.SetName("Gain");
        info.SetUnit("dB");
        info.SetDescription("Input gain");
        info.SetMin(-60.0);
        info.SetMax(12.0);
        param.SetValue(3.14);
    }
};

// Metadata with the display items; the store's event item is reachable through
// `displayChanged`, its writable display name through `displayName`.
struct SDisplayMetadata
{
    // Not deleted by this struct: AttachTo has to be called to give the store an owner. The two
    // pointers below refer to items inside the store and are usable only as long as it lives.
    CMTSharedMetadata* store = new CMTSharedMetadata();
    CMTCaptureString* displayName = nullptr;
    Orvel::Core::INotify* displayChanged = nullptr;

    SDisplayMetadata(const char* name, const char* unit)
    {
        // A null argument leaves the item out, so the formatter has to fall back to the
        // description. The text is passed as the item's default, which is also its first value.
        if (name != nullptr)
            displayName = store->AddWritableString("display_name", CStringInfo(nullptr, nullptr, name));
        if (unit != nullptr)
            store->AddString("unit", CStringInfo(nullptr, nullptr, unit));
        displayChanged = store->AddEvent("display_changed");
    }
    // Hands the store to the description, which deletes it.
    void AttachTo(CParamInfo& info) { info.AttachUserData(store, true); }
};

// "{{" stands for a literal brace, and unknown, wrongly cased or unclosed placeholders are copied
// as they are. A placeholder reaches to the next closing brace, so "{x{value}" is one unknown name
// and its inner part is not replaced. "{value}" uses the formatter's number format with one
// decimal, 3.1, while "{text_value}" takes the parameter's own text, 3.14. Without metadata
// "{display_name}" gives the plain name.
TEST(ParamDataToTextTests, TemplatesFillPlaceholders)
{
    struct SCase
    {
        const char* pattern;
        const char* expected;
    };
    const SCase cases[] = {
        {"{name} = {value} {unit}", "Gain = 3.1 dB"},
        {"{{value}", "{value}"},
        {"50% {max", "50% {max"},
        {"{foo}", "{foo}"},
        {"{Value}", "{Value}"},
        {"{min} to {max}, {default}", "-60.0 to 12.0, 0.0"},
        {"{comment}: {text_value}", "Input gain: 3.14"},
        {"[{as_string}]", "[3.14 dB]"},
        {"{value}} {x{value} {", "3.1} {x{value} {"},
        {"{display_name}", "Gain"},
        {"", ""},
    };
    SGain gain;
    CParamDataToText text(nullptr);
    EXPECT_EQ(FormatOf(text, gain.param), "<null>"); // no description yet
    text.SetInfo(&gain.param.GetInfo());
    EXPECT_EQ(FormatOf(text, gain.param), "3.14 dB"); // "{as_string}" at first
    for (const SCase& c : cases)
    {
        text.SetTemplate(c.pattern);
        EXPECT_EQ(FormatOf(text, gain.param), c.expected) << c.pattern;
    }
}

// The counter rises once each for the description, the new template, the number format, the
// renamed description and the removal of the description, five in all. Setting the same template
// again adds nothing, nor does renaming a description that has been let go.
TEST(ParamDataToTextTests, ChangesOfTemplateFormatAndDescriptionAreAnnounced)
{
    SGain gain;
    CParamDataToText text(nullptr);
    CCountingCommand changes;
    text.GetChangedEvent().AddListener(&changes);

    text.SetInfo(&gain.param.GetInfo());
    EXPECT_EQ(changes.GetCount(), 1);
    text.SetTemplate("{value}");
    text.SetTemplate("{value}"); // unchanged: nothing
    EXPECT_EQ(changes.GetCount(), 2);
    text.GetNumberFormat().SetFormat("%.3f");
    EXPECT_EQ(changes.GetCount(), 3);
    // The replaced number format applies to "{value}": 3.14 with three decimals.
    EXPECT_EQ(FormatOf(text, gain.param), "3.140");
    gain.param.GetWritableInfo().SetName("Drive");
    EXPECT_EQ(changes.GetCount(), 4);

    text.SetInfo(nullptr);
    gain.param.GetWritableInfo().SetName("Other");
    EXPECT_EQ(changes.GetCount(), 5);
    text.GetChangedEvent().Disconnect(&changes);
}

// "{display_name}" and "{unit}" come from the metadata items, while "{name}" keeps reading the
// description.
TEST(ParamDataToTextTests, MetadataItemsReplaceNameAndUnit)
{
    SGain gain;
    SDisplayMetadata metadata("Drive", "%");
    metadata.AttachTo(gain.param.GetWritableInfo());
    CParamDataToText text(nullptr);
    text.SetInfo(&gain.param.GetInfo());
    text.SetTemplate("{display_name} {unit} / {name}");
    EXPECT_EQ(FormatOf(text, gain.param), "Drive % / Gain");

    // New metadata on the description is fetched again; without items the
    // description's own texts show.
    gain.param.GetWritableInfo().SetUserData(nullptr);
    EXPECT_EQ(FormatOf(text, gain.param), "Gain dB / Gain");
}

// Holds the target thread on a blocking command, sends eleven changes from another thread, then
// lets go and counts the refreshes. Because nothing can run in between, the changes have to share
// one queued refresh.
TEST(ParamDataToTextTests, BurstOfCrossThreadDisplayChangesGivesOneRefreshOnTheInvokerThread)
{
    Orvel::Tests::RunWithTimeout([] {
        Orvel::System::CMessageLoopThread skinThread;
        SGain gain;
        SDisplayMetadata metadata("Drive", nullptr);
        metadata.AttachTo(gain.param.GetWritableInfo());

        // Atomic because the listener writes them on the skin thread while the test body reads
        // them on its own.
        std::atomic<int> refreshes{0};
        std::atomic<bool> onSkinThread{true};
        std::unique_ptr<CParamDataToText> text;
        Orvel::Tests::CCallCommand onChanged([&] {
            ++refreshes;
            if (!skinThread.IsTargetThread())
                onSkinThread = false;
        });
        // The formatter is created on the thread it reports to. The listener is added after
        // SetInfo, so the change that SetInfo announces is not counted.
        Orvel::Tests::RunOn(skinThread, [&] {
            text = std::make_unique<CParamDataToText>(&skinThread);
            text->SetInfo(&gain.param.GetInfo());
            text->GetChangedEvent().AddListener(&onChanged);
        });

        // Keep the skin thread busy while another thread sends the burst.
        std::mutex mutex;
        std::condition_variable released;
        bool go = false;
        // Occupies the skin thread until go is set. It refers to locals of the test, so it has to
        // finish before they go out of scope; the flushes below wait for that.
        skinThread.Post(new Orvel::Tests::CCallCommand([&] {
                            std::unique_lock lock(mutex);
                            // The predicate covers a notification sent before the wait begins as
                            // well as spurious wake-ups.
                            released.wait(lock, [&] { return go; });
                        }),
                        true);
        std::thread other([&] {
            for (int i = 0; i < 10; ++i)
                metadata.displayChanged->Notify();
            metadata.displayName->SetValue("Level");
        });
        // Joined before the skin thread is released, so that the whole burst is over before a
        // refresh can run; otherwise one could slip in midway and a second would follow.
        other.join();
        {
            std::lock_guard lock(mutex);
            go = true;
        }
        released.notify_all();
        Orvel::Tests::Flush(skinThread);
        // A second round, so that work queued while the first was running is also counted.
        Orvel::Tests::Flush(skinThread);

        EXPECT_EQ(refreshes.load(), 1);
        EXPECT_TRUE(onSkinThread.load());
        // Reading, detaching and destroying happen on the skin thread again, where the formatter
        // was created. "Level" shows that the single refresh saw the last change of the burst.
        Orvel::Tests::RunOn(skinThread, [&] {
            text->SetTemplate("{display_name}");
            EXPECT_EQ(FormatOf(*text, gain.param), "Level");
            text->GetChangedEvent().Disconnect(&onChanged);
            text.reset();
        });
    });
}

// The invoker keeps commands until RunAll, so the formatter can be destroyed with its refresh
// still queued. RunAll still executes that command and returns 1, but it must neither touch the
// dead formatter nor notify.
TEST(ParamDataToTextTests, RefreshQueuedAtDestructionDoesNothing)
{
    Orvel::Tests::CHandRunInvoker invoker;
    SGain gain;
    SDisplayMetadata metadata("Drive", nullptr);
    metadata.AttachTo(gain.param.GetWritableInfo());
    // Declared outside the inner block so that it outlives the formatter and can still count
    // afterwards.
    CCountingCommand changes;
    {
        CParamDataToText text(&invoker);
        text.SetInfo(&gain.param.GetInfo());
        text.GetChangedEvent().AddListener(&changes);
        metadata.displayChanged->Notify();
        metadata.displayChanged->Notify();
        EXPECT_EQ(invoker.Pending(), 1U);
        changes.Reset();
    }
    EXPECT_EQ(invoker.RunAll(), 1);
    EXPECT_EQ(changes.GetCount(), 0);
    metadata.displayChanged->Notify(); // no listener left
    EXPECT_EQ(invoker.Pending(), 0U);
}

// Template and description changes rewrite the target even while the link is disabled, whereas
// value changes wait for it to be enabled. Enabling catches up with the value set in the meantime.
TEST(CaptureParamToStringLinkTests, StringFollowsTheParametersText)
{
    SGain gain;
    CCaptureString target;
    CCaptureParamToStringLink link(&gain.param, &target, nullptr);
    EXPECT_STREQ(target.GetValue(), "3.14 dB"); // written at construction, though disabled

    link.GetText().SetTemplate("{name} = {value} {unit}");
    EXPECT_STREQ(target.GetValue(), "Gain = 3.1 dB");

    gain.param.SetValue(-6.0); // value changes go through the enabled state
    EXPECT_STREQ(target.GetValue(), "Gain = 3.1 dB");
    link.SetEnabled(true);
    EXPECT_STREQ(target.GetValue(), "Gain = -6.0 dB");
    gain.param.SetValue(1.25);
    // 1.25 is exact in binary and lies midway between two one-decimal results; it is rounded to
    // the even digit, 1.2.
    EXPECT_STREQ(target.GetValue(), "Gain = 1.2 dB");

    gain.param.GetWritableInfo().SetUnit("%"); // description changes rewrite
    EXPECT_STREQ(target.GetValue(), "Gain = 1.2 %");

    // Without a source the target is emptied rather than left with its old text.
    link.SetSource(nullptr);
    EXPECT_STREQ(target.GetValue(), "");
    link.SetSource(&gain.param);
    EXPECT_STREQ(target.GetValue(), "Gain = 1.2 %");
}

TEST(CaptureParamToStringLinkTests, ModifyOnlyWritesOnlyOnValueChanges)
{
    SGain gain;
    CCaptureString target("before");
    // Starts without a source because construction with one writes at once; modify-only is
    // therefore on before there is anything to write.
    CCaptureParamToStringLink link(nullptr, &target, nullptr);
    link.SetModifyOnly(true);
    link.SetSource(&gain.param);
    link.SetEnabled(true);
    link.GetText().SetTemplate("{value}");
    // Setting the source, enabling and changing the template have all left the target alone; only
    // the value change below writes.
    EXPECT_STREQ(target.GetValue(), "before");
    gain.param.SetValue(2.0);
    EXPECT_STREQ(target.GetValue(), "2.0");
}

} // namespace

/*
 * Checks the objects through which threads share strings, curves and custom properties: inputs
 * that own their value and outputs that follow a core's value. Storing a different value replaces
 * the current item; an item that a reader still holds is retired until a Purge after its release,
 * while one that nobody holds is destroyed at once. CCountedValue makes these lifetimes countable,
 * and CEventCounter shows which stores are announced. CreateValue gives the caller a copy to
 * delete, which TakeText does for texts. The output tests change or free the core's memory after a
 * bind and check what the element kept.
 */
#include <gtest/gtest.h>

#include "core/base/CollectionViews.h"
#include "core/threads/CriticalSection.h"
#include "core/strings/ValueVector.h"
#include "math/functions/ConstantFunction.h"
#include "plugin/bridge/MTCaptureObjectFactories.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IDynamicPropertyValue;

namespace
{

// A property value holding one integer that counts its live instances, so the
// tests see exactly when a retired value is destroyed.
class CCountedValue : public virtual IDynamicPropertyValue
{
public:
    // Both constructors count, so clones are included. The counter is shared by all tests in the
    // process, so each test compares it with a baseline of its own.
    explicit CCountedValue(int value) : m_value(value) { ++s_alive; }
    CCountedValue(const CCountedValue& other) : m_value(other.m_value) { ++s_alive; }
    ~CCountedValue() override { --s_alive; }

    const void* GetConstInterface(const char*) const override { return nullptr; }
    void* GetInterface(const char*) override { return nullptr; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return nullptr; }
    IDynamicPropertyValue* Clone() const override { return new CCountedValue(*this); }
    // Compares by content, and the pointer cast makes a value of another type unequal instead of
    // throwing. This is what lets a store of an equal property value count as no change.
    bool Equals(const IDynamicPropertyValue& other) const override
    {
        const auto* value = dynamic_cast<const CCountedValue*>(&other);
        return value != nullptr && value->m_value == m_value;
    }
    int Get() const { return m_value; }

    static inline std::atomic<int> s_alive{0};

private:
    int m_value;
};

class CCounter : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

// Counts the events of one provider while alive.
class CEventCounter
{
public:
    // Must be declared after the object that owns the event: it is then destroyed first and
    // disconnects while the event still exists.
    explicit CEventCounter(Core::IEventProvider& event) : m_event(event) { m_event.AddListener(&m_counter); }
    ~CEventCounter() { m_event.Disconnect(&m_counter); }
    int Count() const { return m_counter.count.load(); }

private:
    Core::IEventProvider& m_event;
    CCounter m_counter;
};

std::string TakeText(const char* text)
{
    // Null turns into "<null>", so an expected empty text cannot be met by a null pointer. The
    // array is freed here, so each result may be passed in only once.
    std::string result = text != nullptr ? text : "<null>";
    delete[] text;
    return result;
}

CCustomPropertyInfo MakePropertyInfo(const char* name, int defaultValue)
{
    CCustomPropertyInfo info(name);
    // The argument is a temporary, so the info keeps a copy of its own; that copy counts as alive
    // as long as the info exists.
    info.SetDefaultValue(CCountedValue(defaultValue));
    return info;
}

TEST(MTCaptureObjectFactories, NewInputCollectionsHoldCopiesOfTheDefaults)
{
    const CStringInfo strings[] = {CStringInfo("a", nullptr, "first"), CStringInfo("b", nullptr, "second")};
    Core::TCollection<CStringInfo, IConstStringInfo, Core::IConstVector<IConstStringInfo>> stringInfos(
        2, strings);
    System::CCriticalSection lock;
    TMTRefCountCaptureObjectFactories<const char*, IConstStringInfo, CStringInfo> stringObjects(stringInfos,
                                                                                                &lock);
    ASSERT_EQ(stringObjects.GetCount(), 2);
    EXPECT_EQ(TakeText(stringObjects.GetAt(0).CreateValue()), "first");
    EXPECT_EQ(TakeText(stringObjects.GetAt(1).CreateValue()), "second");
    // A new element starts out as changed although nothing has been stored, so its default is
    // handed over like any other value.
    EXPECT_TRUE(stringObjects.GetElement(0).IsChanged());
    EXPECT_STREQ(stringObjects.GetAt(1).GetInfo().GetName(), "b");

    const Math::CConstantFunction curveDefault(2.5);
    const CCurveInfo curve("curve", nullptr, DataModel::Objects::CParamInfo(),
                           DataModel::Objects::CParamInfo(), &curveDefault);
    Core::TCollection<CCurveInfo, IConstCurveInfo, Core::IConstVector<IConstCurveInfo>> curveInfos(1, &curve);
    // Declared outside the scope below so that it can be read after the collection is gone.
    CMTInputCurveFactory::Kind::Copy copy = nullptr;
    {
        // Built without a lock: a null lock is allowed for these objects.
        TMTRefCountCaptureObjectFactories<const Math::IFunction&, IConstCurveInfo, CCurveInfo> curves(
            curveInfos, nullptr);
        copy = curves.GetAt(0).CreateValue();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, &curveDefault);
        EXPECT_EQ(copy->Evaluate(0.0), 2.5);
        std::unique_ptr<Math::IFunction> second(curves.GetAt(0).CreateValue());
        EXPECT_NE(second.get(), copy); // a new object on every read
        // A curve has no text form of its own; the text is the name from its description.
        EXPECT_EQ(TakeText(curves.GetAt(0).CreateValueText()), "curve");
    }
    EXPECT_EQ(copy->Evaluate(1.0), 2.5); // the reader's copy outlives the object
    delete copy;

    // Taken before the info is made, so the check at the end also covers the copies held by the
    // info and the collections.
    const int aliveBefore = CCountedValue::s_alive.load();
    {
        const CCustomPropertyInfo property = MakePropertyInfo("prop", 7);
        Core::TCollection<CCustomPropertyInfo, IConstCustomPropertyInfo,
                          Core::IConstVector<IConstCustomPropertyInfo>>
            propertyInfos(1, &property);
        TMTRefCountCaptureObjectFactories<const IDynamicPropertyValue&, IConstCustomPropertyInfo,
                                          CCustomPropertyInfo>
            properties(propertyInfos, &lock);
        std::unique_ptr<IDynamicPropertyValue> value(properties.GetAt(0).CreateValue());
        EXPECT_EQ(dynamic_cast<CCountedValue&>(*value).Get(), 7);
    }
    EXPECT_EQ(CCountedValue::s_alive.load(), aliveBefore);
}

// What storing a value does: whether the value-changed event fires and whether
// the current item is replaced.
struct StoreCase
{
    // The name shown by SCOPED_TRACE when a case fails.
    const char* what;
    // Gets all three objects, though each case touches just one. The events of all three are added
    // up, so an event from an untouched object fails the case as well.
    std::function<void(CMTInputStringFactory&, CMTInputCurveFactory&, CMTInputPropertyFactory&)> store;
    int expectedEvents;
};

TEST(MTCaptureObjectFactories, UnchangedValuesStoreNothingAndFireNothing)
{
    // Texts and properties are compared by content, curves by identity: a new constant function of
    // 1.0 equals the default in content and still counts as a change. AdoptValue takes ownership
    // of its argument, so those cases pass a fresh clone or a new object.
    const StoreCase cases[] = {
        {"same text", [](auto& s, auto&, auto&) { s.SetValue("text"); }, 0},
        {"other text", [](auto& s, auto&, auto&) { s.SetValue("other"); }, 1},
        {"null text", [](auto& s, auto&, auto&) { s.SetValue(nullptr); }, 1},
        {"adopted same text",
         [](auto& s, auto&, auto&) { s.AdoptValue(TFactoryKind<const char*>::Clone("text")); }, 0},
        {"adopted other text",
         [](auto& s, auto&, auto&) { s.AdoptValue(TFactoryKind<const char*>::Clone("new")); }, 1},
        {"the held curve itself",
         [](auto&, auto& c, auto&)
         {
             // Holding the item keeps the curve alive while it is passed back to its own owner.
             auto held = c.GetCurrentItem();
             c.SetValue(held->GetItem());
         },
         0},
        {"adopting the held curve",
         [](auto&, auto& c, auto&)
         {
             auto held = c.GetCurrentItem();
             // The adopted pointer is the one already owned. Treating it like any other unchanged
             // value, which is freed at once, would destroy the curve still in use.
             c.AdoptValue(const_cast<Math::IFunction*>(&held->GetItem()));
         },
         0},
        {"an equal curve object", [](auto&, auto& c, auto&) { c.SetValue(Math::CConstantFunction(1.0)); }, 1},
        {"an equal property value", [](auto&, auto&, auto& p) { p.SetValue(CCountedValue(3)); }, 0},
        {"adopted equal property value", [](auto&, auto&, auto& p) { p.AdoptValue(new CCountedValue(3)); },
         0},
        {"another property value", [](auto&, auto&, auto& p) { p.SetValue(CCountedValue(4)); }, 1},
    };
    const int aliveBefore = CCountedValue::s_alive.load();
    for (const StoreCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The objects are made afresh for every case, so no store can influence the next one.
        System::CCriticalSection lock;
        CMTInputStringFactory text;
        text.Setup(CStringInfo("s", nullptr, "text"), &lock);
        CMTInputCurveFactory curve;
        const Math::CConstantFunction one(1.0);
        curve.Setup(CCurveInfo("c", nullptr, DataModel::Objects::CParamInfo(),
                               DataModel::Objects::CParamInfo(), &one),
                    &lock);
        CMTInputPropertyFactory property;
        property.Setup(MakePropertyInfo("p", 3), &lock);

        // Raw addresses only, taken without keeping a reference: a held item would be retired when
        // replaced and spoil the check for zero retired values.
        const auto* textItem = text.GetCurrentItem().Get();
        const auto* curveItem = curve.GetCurrentItem().Get();
        const auto* propertyItem = property.GetCurrentItem().Get();
        // Taken after the set-up, so it includes the default copies. One value replacing another
        // leaves it the same: in the last case 4 comes and 3 goes.
        const int aliveWithDefaults = CCountedValue::s_alive.load();
        CEventCounter textEvents(text.GetValueChangedEvent());
        CEventCounter curveEvents(curve.GetValueChangedEvent());
        CEventCounter propertyEvents(property.GetValueChangedEvent());

        c.store(text, curve, property);

        EXPECT_EQ(textEvents.Count() + curveEvents.Count() + propertyEvents.Count(), c.expectedEvents);
        const bool replaced = text.GetCurrentItem().Get() != textItem ||
                              curve.GetCurrentItem().Get() != curveItem ||
                              property.GetCurrentItem().Get() != propertyItem;
        // An event and a replacement must go together: neither a silent replacement nor an event
        // for a value that stayed is accepted.
        EXPECT_EQ(replaced, c.expectedEvents != 0);
        // Whatever was adopted and not kept is already gone: no reader held it.
        EXPECT_EQ(text.GetRetiredCount() + curve.GetRetiredCount() + property.GetRetiredCount(), 0);
        EXPECT_EQ(CCountedValue::s_alive.load(), aliveWithDefaults);
    }
    EXPECT_EQ(CCountedValue::s_alive.load(), aliveBefore);
}

TEST(MTCaptureObjectFactories, ANullTextReadsAsNullValueAndEmptyValueText)
{
    CMTInputStringFactory input;
    input.Setup(CStringInfo("s", nullptr, "x"), nullptr);
    input.SetValue(nullptr);
    // The value keeps the difference between null and empty, while the text form is never null
    // here, so it can be shown as it is.
    EXPECT_EQ(input.CreateValue(), nullptr);
    EXPECT_EQ(TakeText(input.CreateValueText()), "");

    Core::ValueVector<const char*> coreTexts(1);
    // The same rule for an output, whose null comes from the core's list of values.
    coreTexts.SetAt(0, nullptr);
    const CStringInfo info("out");
    Core::TCollection<CStringInfo, IConstStringInfo, Core::IConstVector<IConstStringInfo>> infos(1, &info);
    TConstMTCaptureObjectFactories<IConstStringInfo, CStringInfo> outputs(infos, coreTexts, nullptr);
    EXPECT_EQ(outputs.GetAt(0).CreateValue(), nullptr);
    EXPECT_EQ(TakeText(outputs.GetAt(0).CreateValueText()), "");
}

TEST(MTCaptureObjectFactories, AHeldValueSurvivesItsReplacementUntilThePurgeAfterRelease)
{
    System::CCriticalSection lock;
    CMTInputPropertyFactory property;
    property.Setup(MakePropertyInfo("p", 1), &lock);
    // Includes the current value 1 and the default copies, so the checks below count only what is
    // alive beyond them.
    const int aliveAtStart = CCountedValue::s_alive.load();

    // 1 means that the reader holds its item, 2 that the replacements are done. This way both
    // stores are sure to happen while the item is held.
    std::atomic<int> stage{0};
    // Needs no atomic: the test reads it only after the join.
    int seenByReader = 0;
    std::thread reader(
        [&]
        {
            Core::RefCountItemPtr<const IDynamicPropertyValue&> held = property.GetCurrentItem();
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            // Replaced meanwhile, and still readable.
            seenByReader = dynamic_cast<const CCountedValue&>(held->GetItem()).Get();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    property.SetValue(CCountedValue(2));
    property.SetValue(CCountedValue(3));
    // Alive are now the held value 1 and the current value 3, one more than at the start.
    EXPECT_EQ(property.GetRetiredCount(), 1); // value 1 is held; value 2 was freed at once
    EXPECT_EQ(CCountedValue::s_alive.load(), aliveAtStart + 1);
    stage = 2;
    reader.join();
    EXPECT_EQ(seenByReader, 1);
    EXPECT_EQ(CCountedValue::s_alive.load(), aliveAtStart + 1); // released, not yet purged

    // Releasing an item does not destroy it; the retired value goes with the first purge after the
    // release.
    property.Purge();
    EXPECT_EQ(property.GetRetiredCount(), 0);
    EXPECT_EQ(CCountedValue::s_alive.load(), aliveAtStart);
}

TEST(MTCaptureObjectFactories, OnlyTheOwnerThreadPurgesOnceBound)
{
    CMTInputStringFactory text;
    text.Setup(CStringInfo("s", nullptr, "a"), nullptr);
    text.BindToThread();
    {
        // Holding "a" during the store forces it into the retired list; unheld, it would be freed
        // at once and leave nothing to purge.
        auto held = text.GetCurrentItem();
        text.SetValue("b");
    }
    ASSERT_EQ(text.GetRetiredCount(), 1);
    // This thread is not the owner, so its call returns without freeing anything. The join makes
    // sure that it has finished before the count is read.
    std::thread([&] { text.Purge(); }).join();
    EXPECT_EQ(text.GetRetiredCount(), 1);
    text.Purge();
    EXPECT_EQ(text.GetRetiredCount(), 0);

    // Unbound, any thread purges again; the retired values can be visited meanwhile.
    {
        auto held = text.GetCurrentItem();
        // "b" is retired by "c", so the visit below has exactly one value to report. Visiting
        // leaves the list as it is, and the purge after the unbind still finds it.
        text.SetValue("c");
    }
    std::vector<std::string> retired;
    text.VisitRetired([&](const char* value) { retired.emplace_back(value); });
    EXPECT_EQ(retired, std::vector<std::string>{"b"});
    text.UnbindFromThread();
    std::thread([&] { text.Purge(); }).join();
    EXPECT_EQ(text.GetRetiredCount(), 0);
}

TEST(MTCaptureObjectFactories, ConcurrentReadersWritersAndPurgesNeverSeeAFreedValue)
{
    System::CCriticalSection lock;
    CMTInputPropertyFactory property;
    // Neither object is bound to a thread, so the purger thread below may purge them.
    property.Setup(MakePropertyInfo("p", 0), &lock);
    CMTInputStringFactory text;
    text.Setup(CStringInfo("s", nullptr, "0"), &lock);
    CEventCounter events(property.GetValueChangedEvent());
    constexpr int kStores = 2000;
    std::atomic<bool> done{false};

    std::vector<std::thread> readers;
    std::atomic<long long> reads{0};
    // Readers only count failures; the test thread checks the sum after all of them have ended.
    std::atomic<long long> wrongReads{0};
    for (int r = 0; r < 3; ++r)
        readers.emplace_back(
            [&]
            {
                while (!done.load())
                {
                    auto held = property.GetCurrentItem();
                    const int value = dynamic_cast<const CCountedValue&>(held->GetItem()).Get();
                    // Read after the held value. There is one writer and it only counts up, so
                    // this copy may be newer but not older: after holding 5, a copy of 7 is right
                    // and one of 4 is wrong.
                    std::unique_ptr<IDynamicPropertyValue> copy(property.CreateValue());
                    const int copied = dynamic_cast<CCountedValue&>(*copy).Get();
                    // Values only grow, and a copy is never older than a value read before it.
                    const std::string textValue = TakeText(text.CreateValue());
                    // The text is checked on its own and not against the property, since the two
                    // are stored one after the other. A null would read as "<null>" and fail the
                    // digits test.
                    const bool right = value >= 0 && value <= kStores && copied >= value &&
                                       !textValue.empty() &&
                                       textValue.find_first_not_of("0123456789") == std::string::npos;
                    ++reads;
                    wrongReads += right ? 0 : 1;
                }
            });
    std::thread purger(
        [&]
        {
            while (!done.load())
            {
                // Purging runs in a tight loop so that it meets readers at every stage of taking
                // and releasing an item.
                property.Purge();
                text.Purge();
            }
        });
    for (int i = 1; i <= kStores; ++i)
    {
        // Each value differs from the one before, starting from the default 0, so every store is a
        // change and fires one event.
        property.SetValue(CCountedValue(i));
        text.SetValue(std::to_string(i).c_str());
        // Capturing runs alongside to show that it adds no value-changed event to the expected
        // 2000.
        property.Capture();
        property.Release();
    }
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    purger.join();
    // Only after the joins is it certain that no item is held, so this last purge can empty both
    // lists.
    property.Purge();
    text.Purge();

    EXPECT_EQ(events.Count(), kStores);
    EXPECT_EQ(property.GetRetiredCount(), 0);
    EXPECT_EQ(text.GetRetiredCount(), 0);
    // Guards against a run in which the readers never got a turn and the zero below would prove
    // nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(wrongReads.load(), 0);
    std::unique_ptr<IDynamicPropertyValue> last(property.CreateValue());
    EXPECT_EQ(dynamic_cast<CCountedValue&>(*last).Get(), kStores);
}

TEST(MTCaptureObjectFactories, CaptureAndReleaseFireOncePerChangeOfState)
{
    CMTOutputCurveFactory curve;
    CEventCounter captures(curve.GetCaptureEvent());
    CEventCounter releases(curve.GetReleaseEvent());
    // Released without a capture before it: the state does not change, so no event fires.
    curve.Release();
    EXPECT_EQ(releases.Count(), 0);
    curve.Capture();
    curve.Capture();
    EXPECT_TRUE(curve.IsCaptured());
    EXPECT_EQ(captures.Count(), 1);
    curve.Release();
    curve.Release();
    EXPECT_FALSE(curve.IsCaptured());
    EXPECT_EQ(releases.Count(), 1);
}

TEST(MTCaptureObjectFactories, OutputObjectsFollowTheCoresValues)
{
    Math::CConstantFunction coreCurve(1.0);
    // Equal in content to coreCurve but a different object, to show which of the two a bind
    // compares.
    Math::CConstantFunction otherCurve(1.0);
    Core::ValueVector<const Math::IFunction&, Core::WrappedPtr<const Math::IFunction>> coreValues(1);
    coreValues.SetAt(0, coreCurve);
    const CCurveInfo info("out");
    Core::TCollection<CCurveInfo, IConstCurveInfo, Core::IConstVector<IConstCurveInfo>> infos(1, &info);
    System::CCriticalSection lock;
    TConstMTCaptureObjectFactories<IConstCurveInfo, CCurveInfo> outputs(infos, coreValues, &lock);
    CMTOutputCurveFactory& element = outputs.GetElement(0);
    CEventCounter holderEvents(element.GetHolderChangedEvent());
    CEventCounter valueEvents(element.GetValueChangedEvent());

    ASSERT_TRUE(element.TakeChanged());
    // Binding the curve that the element already follows fires no holder event, yet the element
    // still reports a change afterwards.
    element.Bind(&coreCurve);
    EXPECT_EQ(holderEvents.Count(), 0);
    EXPECT_TRUE(element.TakeChanged());
    element.Bind(&otherCurve); // equal content, another object: a change of value
    EXPECT_EQ(holderEvents.Count(), 1);

    coreCurve.SetValue(5.0);
    // A store fires both events, whereas the binds above have fired the holder event only: the
    // value count is 1 after this call.
    element.SetValue(coreCurve); // stores an owned copy
    EXPECT_EQ(holderEvents.Count(), 2);
    EXPECT_EQ(valueEvents.Count(), 1);
    // 9.0 goes to the core's curve after the store; the element still reads 5.0 from its copy.
    coreCurve.SetValue(9.0);
    std::unique_ptr<Math::IFunction> copy(element.CreateValue());
    EXPECT_EQ(copy->Evaluate(0.0), 5.0);
    EXPECT_EQ(TakeText(element.CreateValueText()), "out");

    // Output strings hand a text to their description; input objects ignore it.
    const CStringInfo stringInfo("text");
    Core::TCollection<CStringInfo, IConstStringInfo, Core::IConstVector<IConstStringInfo>> stringInfos(
        1, &stringInfo);
    Core::ValueVector<const char*> texts(1);
    texts.SetAt(0, "core text");
    TConstMTCaptureObjectFactories<IConstStringInfo, CStringInfo> strings(stringInfos, texts, nullptr);
    EXPECT_EQ(TakeText(strings.GetAt(0).CreateValue()), "core text");
    // The text replaces the default in the description, and the value is set separately below.
    strings.GetElement(0).SetValueFromText("new default");
    EXPECT_STREQ(strings.GetAt(0).GetInfo().GetDefault(), "new default");
    strings.GetElement(0).SetValue("core text");
    EXPECT_EQ(TakeText(strings.GetAt(0).CreateValueText()), "core text");
}

TEST(MTCaptureObjectFactories, AnOutputTextThatGrewIsReboundWithoutReadingTheOldOne)
{
    // The core's text grows past its buffer: the old one is freed before the rebind
    // (a sender's name replacing "[NOT CONNECTED]", say). Under ASan a read of it fails.
    const CStringInfo info("Receiving From");
    Core::TCollection<CStringInfo, IConstStringInfo, Core::IConstVector<IConstStringInfo>> infos(1, &info);
    Core::ValueVector<const char*> texts(1);
    texts.SetAt(0, "short");
    TConstMTCaptureObjectFactories<IConstStringInfo, CStringInfo> strings(infos, texts, nullptr);
    CMTOutputStringFactory& element = strings.GetElement(0);
    CEventCounter holderEvents(element.GetHolderChangedEvent());
    // 300 characters against the 5 of "short", so the text cannot stay in the storage of the old
    // one.
    const std::string longer(300, 'x');
    texts.SetAt(0, longer.c_str());
    // The element has to find out whether the text changed from its own copy, because the text it
    // was bound to before is gone.
    element.Bind(texts.GetAt(0));
    EXPECT_EQ(holderEvents.Count(), 1);
    EXPECT_EQ(TakeText(element.CreateValue()), longer);
    element.Bind(texts.GetAt(0));
    EXPECT_EQ(holderEvents.Count(), 1) << "the same text again is no change";
}

} // namespace

// An output text lies in the core's buffer, which the core's next write moves (a
// longer text) or rewrites in place: the holder reads what was bound, tells every
// change once and never looks at the core's memory after the bind.
TEST(MTCaptureObjectFactories, AnOutputTextHoldsItsOwnCopyOfWhatTheCoreWrote)
{
    const CStringInfo info("Receiving From");
    Core::TCollection<CStringInfo, IConstStringInfo, Core::IConstVector<IConstStringInfo>> infos(1, &info);
    // Empty although there is one description, so the element starts without a text and its first
    // bind counts as a change.
    Core::ValueVector<const char*> none(0);
    System::CCriticalSection lock;
    TConstMTCaptureObjectFactories<IConstStringInfo, CStringInfo> strings(infos, none, &lock);
    CMTOutputStringFactory& element = strings.GetElement(0);
    CEventCounter events(element.GetHolderChangedEvent());

    struct SWrite
    {
        const char* text;
        bool moved; // the core's buffer is freed and the text written to a new one
        int events; // after the bind
    };
    // The event counts add up over the rows. The second row keeps the address and changes the
    // text, so comparing pointers would miss it; the third repeats both and must stay silent.
    const SWrite writes[] = {
        {"[NOT CONNECTED]", true, 1},
        {"Studio A", false, 2},                                           // rewritten in place
        {"Studio A", false, 2},                                           // the same text again
        {"a sender whose name no longer fits the old buffer", true, 3}, // moved
        {"Studio B", true, 4},
    };
    auto buffer = std::make_unique<char[]>(64);
    for (const SWrite& write : writes)
    {
        SCOPED_TRACE(write.text);
        // The new buffer is allocated before the old one is freed, so the address is sure to
        // differ.
        if (write.moved)
            buffer = std::make_unique<char[]>(64); // the old one is gone: ASan sees any read of it
        std::strcpy(buffer.get(), write.text);
        element.Bind(buffer.get());
        EXPECT_EQ(events.Count(), write.events);
        // Because of this line the third write is a repeat only for the element: the buffer held
        // "overwritten" in between, so no event fires only if the element compares with its own
        // copy.
        std::strcpy(buffer.get(), "overwritten"); // the core's next block, not yet bound
        EXPECT_EQ(TakeText(element.CreateValue()), write.text);
    }
}

/*
 * Checks what capture value wrappers read from an owner object, which objects they borrow from it
 * and what they leave behind when deleted. A wrapper gets a pointer to a small widget plus its
 * getters, so the tests change the widget's fields directly and expect the next read to follow.
 * Some wrappers are also handed an event provider or a capture that belongs to the owner, and
 * these are compared with wrappers that use their own. The teardown tests delete wrappers through
 * base interfaces and then go on using the borrowed objects, so the order of deletion,
 * notification and disconnecting matters there.
 */
#include "core/base/Geometry.h"
#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"
#include "datamodel/description/ParamValueToText.h"
#include "tests/core/HandDrivenDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace WrapperLifetime
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;
using Orvel::Core::C2DVector;
using CListener = Orvel::Tests::CRunCountingCommand;

// The enumerators keep their implicit values 0 to 3, and the read test relies on that: Steps has
// to come out as 3.0.
enum class EStyle
{
    Lines,
    Dots,
    Bars,
    Steps
};

// Three separate byte fields let a member pointer pick one channel. The values 255, 128 and 0 in
// the widget cover both ends of the scale and a middle value that has no short decimal form.
struct SBytes
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// A widget-like owner with plain getters and no change event of its own.
struct SWidget
{
    bool hovered = true;
    bool pressed = false;
    int margin = -2;
    EStyle style = EStyle::Steps;
    // 0.25 is exact in both float and double, so the widened value can be compared with EXPECT_EQ
    // without a tolerance.
    float opacity = 0.25f;
    SBytes colour{255, 128, 0};
    C2DPoint position{-4, 9};
    C2DSize size{40, 50};
    C2DVector offset{-3, 7};
    std::string title = "Mixer";

    bool IsHovered() const { return hovered; }
    bool IsPressed() const { return pressed; }
    int GetMargin() const { return margin; }
    EStyle GetStyle() const { return style; }
    float GetOpacity() const { return opacity; }
    SBytes GetColour() const { return colour; }
    C2DPoint GetPosition() const { return position; }
    C2DSize GetSize() const { return size; }
    C2DVector GetOffset() const { return offset; }
    // The pointer refers to the string's own buffer and is good only until title is next changed
    // or destroyed.
    const char* GetTitle() const { return title.c_str(); }
    void SetMargin(int value) { margin = value; }
};

// Read-only wrapper around one getter of the widget; V has to match the getter's return type.
template <typename V>
using TReadOnly = TConstCaptureValueWrapper<SWidget, IConstParamInfo, CParamInfo, V>;
// Reads in two steps: the widget's getter returns the whole structure, then a field accessor takes
// one value of type Field out of it. Colour channels use double because they are scaled to 0..1,
// while coordinates use int.
template <typename Struct, typename Field>
using TReadOnlyField = TConstCaptureValueSubStructWrapper<SWidget, IConstParamInfo, CParamInfo, Struct, Field>;
using CReadOnlyText = TConstCaptureValueWrapper<SWidget, IConstStringInfo, CStringInfo, const char*>;
using CWritableInt = TCaptureValueWrapper<SWidget, IConstParamInfo, CParamInfo, int, int>;

// Binds the field at compile time, so its Get is a plain function whose address can be passed to a
// wrapper.
template <typename Struct, int Struct::*Field>
using TInt = TIntField<Struct, Field>;

// Each row pairs a wrapper with the double it must yield: true becomes 1.0, an enumerator its
// number, and a colour byte its share of 255, so 128 gives 128 / 255 = 0.50196.
TEST(CaptureValueWrapperReadTests, EveryValueTypeReadsAsTheModelNumber)
{
    SWidget widget;
    struct SRow
    {
        const char* what;
        // The wrappers are different template instantiations, so the table holds them through the
        // interface they share, which reads as double.
        std::unique_ptr<Orvel::Core::TIConstValue<double>> wrapper;
        double expected;
    };
    // The order of the rows matters: the checks after the loop pick the margin as rows[2] and the
    // red channel as rows[5], so a row inserted before those shifts both.
    SRow rows[] = {
        {"bool true", std::make_unique<TReadOnly<bool>>(&widget, &SWidget::IsHovered), 1.0},
        {"bool false", std::make_unique<TReadOnly<bool>>(&widget, &SWidget::IsPressed), 0.0},
        {"int", std::make_unique<TReadOnly<int>>(&widget, &SWidget::GetMargin), -2.0},
        {"enumeration", std::make_unique<TReadOnly<EStyle>>(&widget, &SWidget::GetStyle), 3.0},
        {"float", std::make_unique<TReadOnly<float>>(&widget, &SWidget::GetOpacity), 0.25},
        {"colour byte 255", std::make_unique<TReadOnlyField<SBytes, double>>(
                                &widget, &SWidget::GetColour, &TColorChannel<SBytes, &SBytes::red>::Get),
         1.0},
        {"colour byte 128", std::make_unique<TReadOnlyField<SBytes, double>>(
                                &widget, &SWidget::GetColour, &TColorChannel<SBytes, &SBytes::green>::Get),
         0.5019607843137255},
        {"colour byte 0", std::make_unique<TReadOnlyField<SBytes, double>>(
                              &widget, &SWidget::GetColour, &TColorChannel<SBytes, &SBytes::blue>::Get),
         0.0},
        {"point x", std::make_unique<TReadOnlyField<C2DPoint, int>>(&widget, &SWidget::GetPosition,
                                                                      &TInt<C2DPoint, &C2DPoint::x>::Get),
         -4.0},
        {"point y", std::make_unique<TReadOnlyField<C2DPoint, int>>(&widget, &SWidget::GetPosition,
                                                                      &TInt<C2DPoint, &C2DPoint::y>::Get),
         9.0},
        {"size width", std::make_unique<TReadOnlyField<C2DSize, int>>(&widget, &SWidget::GetSize,
                                                                        &TInt<C2DSize, &C2DSize::width>::Get),
         40.0},
        {"size height", std::make_unique<TReadOnlyField<C2DSize, int>>(&widget, &SWidget::GetSize,
                                                                         &TInt<C2DSize, &C2DSize::height>::Get),
         50.0},
        {"vector x", std::make_unique<TReadOnlyField<C2DVector, int>>(&widget, &SWidget::GetOffset,
                                                                        &TInt<C2DVector, &C2DVector::x>::Get),
         -3.0},
        {"vector y", std::make_unique<TReadOnlyField<C2DVector, int>>(&widget, &SWidget::GetOffset,
                                                                        &TInt<C2DVector, &C2DVector::y>::Get),
         7.0},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(row.wrapper->GetValue(), row.expected) << row.what;

    // Nothing is kept between reads: the next read sees the owner's new state.
    widget.margin = 12;
    // The red channel started at 255 and read as 1.0; after this it must read as 0.0 through the
    // same wrapper.
    widget.colour.red = 0;
    EXPECT_EQ(rows[2].wrapper->GetValue(), 12.0);
    EXPECT_EQ(rows[5].wrapper->GetValue(), 0.0);
}

TEST(CaptureValueWrapperReadTests, WithoutOwnerTheCopiedDescriptionAnswers)
{
    // With a null owner there is no object to call the getter on, so the value has to come from
    // the description. Before anything is copied in, that default is 0.0.
    TReadOnly<int> orphan(nullptr, &SWidget::GetMargin);
    EXPECT_EQ(orphan.GetValue(), 0.0);
    {
        // The publisher's description goes away after the copy; the wrapper
        // keeps its own default, converter and unit.
        CParamInfo published(2, 0.0, 10.0, 5.0, "Level", "dB", nullptr,
                             new CParamValueToText("%.1f", false, "{value}"));
        orphan.GetWritableInfo().CopyFrom(published);
    }
    // 5.0 is the fourth argument of the copied description, its default, and neither end of the
    // range 0 to 10. The source is already destroyed here, so a wrapper that still pointed to it
    // would read freed memory.
    EXPECT_EQ(orphan.GetValue(), 5.0);
    // The caller owns the returned array, and the array form of unique_ptr frees it with delete[].
    // The single decimal comes from the converter's "%.1f" and the "dB" from the copied unit.
    const std::unique_ptr<const char[]> text(orphan.GetValueText());
    EXPECT_STREQ(text.get(), "5.0 dB");
}

TEST(CaptureValueWrapperReadTests, TheStringIsTheOwnersAndItsTextACopy)
{
    SWidget widget;
    CReadOnlyText title(&widget, &SWidget::GetTitle);
    // Both sides are const char*, so EXPECT_EQ compares addresses: the wrapper must return the
    // owner's own buffer, not an equal copy.
    EXPECT_EQ(title.GetValue(), widget.title.c_str());
    const std::unique_ptr<const char[]> text(title.GetValueText());
    // The text fetched before this must survive the change, which it can only do as a separate
    // copy; the value pointer is fetched again afterwards because the old one may dangle.
    widget.title = "A title long enough to move the owner's text to another buffer";
    EXPECT_STREQ(text.get(), "Mixer");
    EXPECT_EQ(title.GetValue(), widget.title.c_str());
}

TEST(CaptureValueWrapperBorrowTests, AGivenEventIsTheWrappersAndOnlyTheOwnerFiresIt)
{
    SWidget widget;
    Orvel::Core::CEventProvider ownerEvent;
    // Passing an event makes the wrapper expose that very object, so a listener added through the
    // wrapper sits on the owner's event.
    CWritableInt margin(&widget, &SWidget::GetMargin, &SWidget::SetMargin, &ownerEvent);
    EXPECT_EQ(&margin.GetValueChangedEvent(), &ownerEvent);
    CListener changes;
    margin.GetValueChangedEvent().AddListener(&changes);
    margin.GetValue();
    margin.SetValue(4.0);
    EXPECT_EQ(widget.margin, 4);
    // The write reached the widget, yet neither the read nor the write fired the event. With a
    // borrowed event, notifying is left to the owner, as the explicit Notify below shows.
    EXPECT_EQ(changes.runs, 0);
    ownerEvent.Notify();
    EXPECT_EQ(changes.runs, 1);
    // Locals are destroyed in reverse order, so changes goes before ownerEvent and has to be taken
    // off while both exist.
    ownerEvent.Disconnect(&changes);

    // Without one, nothing ever fires a read-only wrapper's own event.
    TReadOnly<int> own(&widget, &SWidget::GetMargin);
    own.GetValueChangedEvent().AddListener(&changes);
    widget.margin = 8;
    EXPECT_EQ(own.GetValue(), 8.0);
    // The count is still the 1 from the owner's Notify above: changing the field behind the
    // wrapper and reading the new 8.0 adds no run.
    EXPECT_EQ(changes.runs, 1);
    own.GetValueChangedEvent().Disconnect(&changes);
}

TEST(CaptureValueWrapperBorrowTests, AGivenCaptureIsMirroredAndAnOwnOneStaysReleased)
{
    SWidget widget;
    CCapture ownerCapture;
    // The third argument is the event, left null here, and the fourth is the capture whose state
    // and events the wrapper passes on.
    TReadOnly<int> mirrored(&widget, &SWidget::GetMargin, nullptr, &ownerCapture);
    TReadOnly<int> own(&widget, &SWidget::GetMargin);
    CListener captures;
    mirrored.GetCaptureEvent().AddListener(&captures);
    ownerCapture.Capture();
    EXPECT_TRUE(mirrored.IsCaptured());
    EXPECT_EQ(captures.runs, 1);
    EXPECT_FALSE(own.IsCaptured());
    ownerCapture.Release();
    EXPECT_FALSE(mirrored.IsCaptured());
    // The listener was added through the wrapper but is removed through the owner's capture, which
    // works because both give access to the same event.
    ownerCapture.GetCaptureEvent().Disconnect(&captures);

    // Address comparison: the two accessors must lead to one description object, whether or not a
    // capture was given.
    EXPECT_EQ(&own.GetInfo(), &own.GetObjectInfo());
    EXPECT_EQ(&mirrored.GetInfo(), &mirrored.GetObjectInfo());
}

// Deletion is checked by the sanitizers: a borrowed object deleted, an owned
// one deleted twice or not at all, or a freed one touched fails the run.
TEST(CaptureValueWrapperTeardownTests, GivenEventAndCaptureOutliveTheWrapperWithTheirListeners)
{
    SWidget widget;
    Orvel::Core::CEventProvider ownerEvent;
    CCapture ownerCapture;
    CListener changes;
    CListener releases;
    // The writable wrapper takes two capture arguments; both are the same object here, so gestures
    // started on the wrapper and states read from it meet in ownerCapture.
    auto* wrapper = new CWritableInt(&widget, &SWidget::GetMargin, &SWidget::SetMargin, &ownerEvent, &ownerCapture,
                                     &ownerCapture);
    wrapper->GetValueChangedEvent().AddListener(&changes);
    wrapper->GetReleaseEvent().AddListener(&releases);
    wrapper->Capture();
    delete static_cast<Orvel::Core::IValueChangedEventProvider*>(wrapper);

    // Deleting the wrapper in mid-gesture must not end a gesture on a borrowed capture: it stays
    // captured and no release is reported until the owner calls Release, which then runs the
    // listener exactly once.
    EXPECT_EQ(releases.runs, 0);
    EXPECT_TRUE(ownerCapture.IsCaptured());
    ownerEvent.Notify();
    ownerCapture.Release();
    EXPECT_EQ(changes.runs, 1);
    EXPECT_EQ(releases.runs, 1);
    ownerEvent.Disconnect(&changes);
    ownerCapture.GetReleaseEvent().Disconnect(&releases);
}

TEST(CaptureValueWrapperTeardownTests, OwnEventAndCaptureGoSilentlyAndLeaveTheirListenersAlone)
{
    SWidget widget;
    // The flags are declared before the listeners that hold their addresses, so they are still
    // alive when the listeners are destroyed at the end of the test.
    std::atomic<bool> changesDeleted = false;
    std::atomic<bool> capturesDeleted = false;
    std::atomic<bool> releasesDeleted = false;
    CListener changes(&changesDeleted);
    CListener captures(&capturesDeleted);
    CListener releases(&releasesDeleted);
    auto* readOnly = new TReadOnly<int>(&widget, &SWidget::GetMargin);
    readOnly->GetValueChangedEvent().AddListener(&changes);
    readOnly->GetCaptureEvent().AddListener(&captures);
    readOnly->GetReleaseEvent().AddListener(&releases);
    delete static_cast<Orvel::Core::IConstCapture*>(readOnly);

    // A writable wrapper deleted in the middle of its own gesture.
    auto* writable = new CWritableInt(&widget, &SWidget::GetMargin, &SWidget::SetMargin);
    // The same releases listener served the read-only wrapper, so its final count of 0 covers the
    // deletion of both wrappers.
    writable->GetReleaseEvent().AddListener(&releases);
    writable->Capture();
    delete static_cast<Orvel::Core::ICapture*>(writable);

    EXPECT_EQ(changes.runs, 0);
    EXPECT_EQ(captures.runs, 0);
    EXPECT_EQ(releases.runs, 0);
    EXPECT_FALSE(changesDeleted);
    EXPECT_FALSE(capturesDeleted);
    EXPECT_FALSE(releasesDeleted);
}

TEST(CaptureValueWrapperTeardownTests, AWritableWrapperIsFreedOnceThroughAnyOfItsInterfaces)
{
    using CWritableParam = TICaptureObject<double, IConstParamInfo>;
    using CReadableParam = TIConstCaptureObject<double, IConstParamInfo>;
    const struct
    {
        const char* through;
        // Each lambda converts to one base before deleting. With several bases the converted
        // pointer may differ from the original address, so every one of these interfaces needs a
        // virtual destructor that leads back to the full wrapper.
        std::function<void(CWritableInt*)> destroy;
    } cases[] = {
        {"value-changed provider", [](CWritableInt* w) { delete static_cast<Orvel::Core::IValueChangedEventProvider*>(w); }},
        {"read-only value", [](CWritableInt* w) { delete static_cast<Orvel::Core::TIConstValue<double>*>(w); }},
        {"read-only capture", [](CWritableInt* w) { delete static_cast<Orvel::Core::IConstCapture*>(w); }},
        {"read-only object", [](CWritableInt* w) { delete static_cast<CReadableParam*>(w); }},
        {"writable value", [](CWritableInt* w) { delete static_cast<Orvel::Core::TIValue<double>*>(w); }},
        {"writable capture", [](CWritableInt* w) { delete static_cast<Orvel::Core::ICapture*>(w); }},
        {"writable object", [](CWritableInt* w) { delete static_cast<CWritableParam*>(w); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.through);
        // The widget is on the heap so that it can be destroyed before the wrappers, while the
        // borrowed event and capture are locals that outlive them.
        auto widget = std::make_unique<SWidget>();
        Orvel::Core::CEventProvider ownerEvent;
        CCapture ownerCapture;
        auto* own = new CWritableInt(widget.get(), &SWidget::GetMargin, &SWidget::SetMargin);
        auto* borrowing = new CWritableInt(widget.get(), &SWidget::GetMargin, &SWidget::SetMargin, &ownerEvent,
                                           &ownerCapture, &ownerCapture);
        own->SetValue(3.0);
        // The two wrappers share no state but the widget, so reading 3.0 through the second shows
        // that the first one's write went to the owner.
        EXPECT_EQ(borrowing->GetValue(), 3.0);
        // The owner may be gone before its wrappers are deleted.
        widget.reset();
        // From here the wrappers' owner pointers dangle, so their destructors must not call into
        // the widget.
        c.destroy(own);
        c.destroy(borrowing);
        // Notifying after both deletions would touch freed memory if a wrapper had left itself
        // registered on the borrowed event.
        ownerEvent.Notify();
        EXPECT_FALSE(ownerCapture.IsCaptured());
    }
}

} // namespace WrapperLifetime

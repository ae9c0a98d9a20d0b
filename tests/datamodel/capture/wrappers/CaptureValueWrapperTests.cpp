/*
 * Checks how writable capture value wrappers turn a double or a text into the owner's type, call
 * the setter, and read the result back. Small owner objects count their setter calls, so a test
 * can tell a rejected write from one that stored the same value. A write goes from conversion to
 * the setter and then to the wrapper's own event, while an event passed in by the owner is left
 * for the owner to fire. The second half does the same for single fields of structures, where a
 * write must read the whole structure, change one field and store it back.
 */
#include "core/base/Geometry.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"
#include "datamodel/proxies/CaptureObjectTimerProxy.h"
#include "datamodel/proxies/ParamTimerProxy.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;

// Hard has the value 2, which the conversion test relies on when it writes 2.9.
enum class EMode
{
    Off,
    Soft,
    Hard
};

// An engine-like object with plain getters and setters and no change event.
struct SEngine
{
    bool on = false;
    int count = 0;
    std::int64_t position = 0;
    float gain = 0.0f;
    double tempo = 0.0;
    EMode mode = EMode::Off;
    std::string label;
    // Counts setter calls, so that a test can prove a refused text never reached the owner.
    int sets = 0;

    bool IsOn() const { return on; }
    // The comma operator runs the assignment first and then the count, so storing an unchanged
    // value still counts as a call.
    void SetOn(bool value) { on = value, ++sets; }
    int GetCount() const { return count; }
    void SetCount(int value) { count = value, ++sets; }
    std::int64_t GetPosition() const { return position; }
    void SetPosition(std::int64_t value) { position = value, ++sets; }
    float GetGain() const { return gain; }
    void SetGain(float value) { gain = value, ++sets; }
    double GetTempo() const { return tempo; }
    void SetTempo(double value) { tempo = value, ++sets; }
    EMode GetMode() const { return mode; }
    void SetMode(EMode value) { mode = value, ++sets; }
    const char* GetLabel() const { return label.c_str(); }
    // Assigning to the string copies the characters, so the caller's buffer need not outlive the
    // call.
    void SetLabel(const char* value) { label = value, ++sets; }
};

// Uses one type for both getter and setter; wrappers whose two types differ are spelled out where
// they are needed.
template <typename V>
using TParamWrapper = TCaptureValueWrapper<SEngine, IConstParamInfo, CParamInfo, V, V>;

// In C++, casting a double that is NaN or out of range to an integer type is undefined, so each
// table pairs ordinary values with such inputs and states the defined result expected instead.
TEST(CaptureValueWrapperTests, ConvertsEveryValueTypeWithoutUndefinedCasts)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    SEngine engine;

    TParamWrapper<bool> on(&engine, &SEngine::IsOn, &SEngine::SetOn);
    const struct
    {
        double in;
        // Any number other than zero counts as true, so 0.5 must not be truncated to 0 first. NaN
        // is the special case: a plain cast to bool would give true, but false is expected.
        bool out;
    } bools[] = {{0.5, true}, {0.0, false}, {nan, false}, {-1.0, true}};
    for (const auto& c : bools)
    {
        on.SetValue(c.in);
        EXPECT_EQ(engine.on, c.out) << c.in;
        EXPECT_EQ(on.GetValue(), c.out ? 1.0 : 0.0);
    }

    TParamWrapper<int> count(&engine, &SEngine::GetCount, &SEngine::SetCount);
    const struct
    {
        double in;
        // Fractions are cut toward zero (2.9 to 2, -2.9 to -2), NaN becomes 0, and values beyond
        // int stop at its nearest limit.
        int out;
    } ints[] = {{2.9, 2}, {-2.9, -2}, {nan, 0}, {1e12, INT_MAX}, {-1e12, INT_MIN}, {-inf, INT_MIN}};
    for (const auto& c : ints)
    {
        count.SetValue(c.in);
        EXPECT_EQ(engine.count, c.out) << c.in;
    }

    TParamWrapper<std::int64_t> position(&engine, &SEngine::GetPosition, &SEngine::SetPosition);
    const struct
    {
        double in;
        // INT64_MAX has no exact double; the nearest is 2^63, one too large, so a limit check done
        // in double has to keep that value away from the cast. The last row, 2^53, is exact and
        // must pass unchanged.
        std::int64_t out;
    } longs[] = {{-2.5, -2}, {1e30, INT64_MAX}, {nan, 0}, {9007199254740992.0, 9007199254740992LL}};
    for (const auto& c : longs)
    {
        position.SetValue(c.in);
        EXPECT_EQ(engine.position, c.out) << c.in;
    }
    // 2^53 + 1 is the first positive integer a double cannot hold. It lies halfway between two
    // doubles and rounds to the even one, 2^53, so reading large positions loses the last unit.
    engine.position = (std::int64_t{1} << 53) + 1;
    EXPECT_EQ(position.GetValue(), 9007199254740992.0); // nearest double

    TParamWrapper<float> gain(&engine, &SEngine::GetGain, &SEngine::SetGain);
    const struct
    {
        double in;
        // Finite values too large for float stop at FLT_MAX, but infinity is representable and
        // stays infinity.
        float out;
    } floats[] = {{0.1, 0.1f}, {1e300, FLT_MAX}, {-1e300, -FLT_MAX}, {inf, std::numeric_limits<float>::infinity()}};
    for (const auto& c : floats)
    {
        gain.SetValue(c.in);
        EXPECT_EQ(engine.gain, c.out) << c.in;
    }

    TParamWrapper<EMode> mode(&engine, &SEngine::GetMode, &SEngine::SetMode);
    // The fraction is cut as for int, so 2.9 selects the enumerator with value 2 rather than
    // rounding up to 3, which has no enumerator.
    mode.SetValue(2.9);
    EXPECT_EQ(engine.mode, EMode::Hard);
    EXPECT_EQ(mode.GetValue(), 2.0);

    TParamWrapper<double> tempo(&engine, &SEngine::GetTempo, &SEngine::SetTempo);
    tempo.SetValue(123.25);
    EXPECT_EQ(tempo.GetValue(), 123.25);
}

// A step selector whose enumeration is one byte wide: a write beyond its range
// must stop at its ends instead of wrapping around to an unrelated step.
enum class EStep : std::uint8_t
{
    First = 0,
    Last = 255
};

struct SStepper
{
    EStep step = EStep::First;
    EStep GetStep() const { return step; }
    void SetStep(EStep value) { step = value; }
};

TEST(CaptureValueWrapperTests, NarrowEnumerationsSaturateToTheirOwnRange)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    SStepper stepper;
    // The last two template arguments are the getter's type and the type a write is converted to;
    // asInt below changes only the second.
    TCaptureValueWrapper<SStepper, IConstParamInfo, CParamInfo, EStep, EStep> step(&stepper, &SStepper::GetStep,
                                                                                   &SStepper::SetStep);
    const struct
    {
        double in;
        // The limits are those of the one-byte underlying type: 300 stops at 255, where wrapping
        // would give 44, and -1 stops at 0, where wrapping would give 255. -0.7 is cut to 0 and
        // needs no limit.
        int out;
    } cases[] = {{7.9, 7}, {300.0, 255}, {-1.0, 0}, {-0.7, 0}, {nan, 0}, {inf, 255}, {-inf, 0}, {1e12, 255}};
    // Written as int (the publishers' set type for enumerations) through the
    // same setter: the int stops at the enumeration's range too.
    TCaptureValueWrapper<SStepper, IConstParamInfo, CParamInfo, EStep, int> asInt(&stepper, &SStepper::GetStep,
                                                                                  &SStepper::SetStep);
    for (const auto& c : cases)
    {
        step.SetValue(c.in);
        EXPECT_EQ(static_cast<int>(stepper.step), c.out) << c.in;
        // Puts the step back so that the value left by the first wrapper cannot pass for the
        // result of the second.
        stepper.step = EStep::First;
        asInt.SetValue(c.in);
        EXPECT_EQ(static_cast<int>(stepper.step), c.out) << c.in << " as int";
    }
}

TEST(CaptureValueWrapperTests, ScriptAndLinkWritesOfTheSkinTable)
{
    SEngine engine;
    TParamWrapper<bool> on(&engine, &SEngine::IsOn, &SEngine::SetOn);
    // 0.4 would be false if it were rounded or cut to an integer before the test against zero.
    on.SetValue(0.4);
    EXPECT_TRUE(engine.on);
    TParamWrapper<int> count(&engine, &SEngine::GetCount, &SEngine::SetCount);
    count.SetValue(-2.7);
    EXPECT_EQ(engine.count, -2);

    // The range 0 to 10 is set only now, for the text writes that follow. "12" is a valid number,
    // so it is accepted and limited to 10 rather than refused.
    count.GetWritableInfo().CopyFrom(CParamInfo(1, 0.0, 10.0, 0.0, "Count", ""));
    EXPECT_TRUE(count.TrySetValueFromText("12"));
    EXPECT_EQ(engine.count, 10);
    // The value is 10 before and after the refused text, so the call count is what shows that the
    // setter was not run again.
    const int sets = engine.sets;
    EXPECT_FALSE(count.TrySetValueFromText("twelve"));
    EXPECT_EQ(engine.sets, sets);
    EXPECT_EQ(engine.count, 10);
}

TEST(CaptureValueWrapperTests, OwnEventNotifiesEveryWriteAndAGivenOneOnlyThroughTheOwner)
{
    SEngine engine;
    TParamWrapper<int> own(&engine, &SEngine::GetCount, &SEngine::SetCount);
    CCountingCommand ownChanges;
    own.GetValueChangedEvent().Connect(&ownChanges);
    own.SetValue(3.0);
    // The second write stores the same 3, and it still notifies: the wrapper's own event reports
    // writes, not differences.
    own.SetValue(3.0);
    EXPECT_EQ(ownChanges.GetCount(), 2);

    Orvel::Core::CEventProvider engineEvent;
    TParamWrapper<int> given(&engine, &SEngine::GetCount, &SEngine::SetCount, &engineEvent);
    CCountingCommand givenChanges;
    given.GetValueChangedEvent().Connect(&givenChanges);
    // The value arrives in the engine, but the event stays quiet until engineEvent.Notify() runs;
    // otherwise an owner that notifies from its setter would report the change twice.
    given.SetValue(4.0);
    EXPECT_EQ(engine.count, 4);
    EXPECT_EQ(givenChanges.GetCount(), 0);
    engineEvent.Notify();
    EXPECT_EQ(givenChanges.GetCount(), 1);
}

TEST(CaptureValueWrapperTests, WithoutOwnerReadsTheDefaultAndStillNotifies)
{
    TParamWrapper<double> orphan(nullptr, &SEngine::GetTempo, &SEngine::SetTempo);
    orphan.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.25, "Mix"));
    CCountingCommand changes;
    orphan.GetValueChangedEvent().Connect(&changes);
    EXPECT_EQ(orphan.GetValue(), 0.25);
    // With no owner the 0.75 has nowhere to go, so the next read gives the default 0.25 again,
    // although listeners are told of the write.
    orphan.SetValue(0.75);
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(orphan.GetValue(), 0.25);
    EXPECT_STREQ(orphan.GetInfo().GetName(), "Mix");
}

TEST(CaptureValueWrapperTests, TextsGoThroughTheDescription)
{
    SEngine engine;
    TParamWrapper<double> tempo(&engine, &SEngine::GetTempo, &SEngine::SetTempo);
    tempo.GetWritableInfo().CopyFrom(CParamInfo(2, 20.0, 300.0, 120.0, "Tempo", "Hz"));
    engine.tempo = 98.5;
    // The returned array belongs to the caller and must be released with delete[]. 98.5 appears as
    // "98.50 Hz", with the unit from the description.
    const char* text = tempo.GetValueText();
    EXPECT_STREQ(text, "98.50 Hz");
    delete[] text;

    EXPECT_FALSE(tempo.TrySetValueFromText("fast"));
    EXPECT_EQ(engine.sets, 0);
    // 1000 lies above the maximum of 300, so the write succeeds with the limited value; only text
    // that is not a number returns false.
    EXPECT_TRUE(tempo.TrySetValueFromText("1000"));
    EXPECT_EQ(engine.tempo, 300.0);

    // With a string description the text is stored as it is, with no number parsing, and reading
    // it as text again hands out an array that the caller frees.
    TCaptureValueWrapper<SEngine, IConstStringInfo, CStringInfo, const char*, const char*> label(
        &engine, &SEngine::GetLabel, &SEngine::SetLabel);
    EXPECT_TRUE(label.TrySetValueFromText("Bus A"));
    EXPECT_EQ(engine.label, "Bus A");
    text = label.GetValueText();
    EXPECT_STREQ(text, "Bus A");
    delete[] text;
}

TEST(CaptureValueWrapperTests, GesturesGoToTheOwnOrTheGivenCapture)
{
    SEngine engine;
    TParamWrapper<int> own(&engine, &SEngine::GetCount, &SEngine::SetCount);
    CCountingCommand captures;
    own.GetCaptureEvent().Connect(&captures);
    own.Capture();
    // A repeated Capture during a gesture neither fires the event again nor nests: the single
    // Release below ends the gesture.
    own.Capture();
    EXPECT_TRUE(own.IsCaptured());
    EXPECT_EQ(captures.GetCount(), 1);
    own.Release();
    EXPECT_FALSE(own.IsCaptured());

    CCapture shared;
    // The null is the event argument, so this wrapper keeps its own change event while borrowing
    // the capture, which is passed for both capture arguments.
    TParamWrapper<int> given(&engine, &SEngine::GetCount, &SEngine::SetCount, nullptr, &shared, &shared);
    given.Capture();
    EXPECT_TRUE(shared.IsCaptured());
    EXPECT_EQ(&given.GetCaptureEvent(), &shared.GetCaptureEvent());
}

// The "paused" parameter of a timer proxy stops and resumes its mirroring.
TEST(CaptureValueWrapperTests, PauseParameterStopsAndResumesATimerProxy)
{
    // Time moves only when TickAll is called. The provider and the sources are declared before the
    // proxies that are built on them, so they are destroyed after them.
    Orvel::Tests::CHandTickedTimerProvider timers;
    CCaptureString text;
    CConstCaptureStringTimerProxy textProxy(text, timers);
    // The proxy itself is the owner here, and its pause state is the wrapped value: writing 1.0
    // pauses it and 0.0 resumes it.
    TPauseParamWrapper<CConstCaptureStringTimerProxy> paused(&textProxy, &CConstCaptureStringTimerProxy::IsPaused,
                                                             &CConstCaptureStringTimerProxy::SetPaused);
    CCaptureParam level;
    CCaptureParamTimerProxy levelProxy(level, timers);
    TPauseParamWrapper<CCaptureParamTimerProxy> levelPaused(&levelProxy, &CCaptureParamTimerProxy::IsPaused,
                                                            &CCaptureParamTimerProxy::SetPaused);
    level.GetWritableInfo().SetMax(1.0);
    CCountingCommand textChanges;
    CCountingCommand levelChanges;
    textProxy.GetValueChangedEvent().Connect(&textChanges);
    levelProxy.GetValueChangedEvent().Connect(&levelChanges);

    paused.SetValue(1.0);
    levelPaused.SetValue(1.0);
    EXPECT_EQ(paused.GetValue(), 1.0);
    // Both sources change while their proxies are paused, so the tick below must not forward
    // anything.
    text.SetValue("changed");
    level.SetValue(1.0);
    timers.TickAll();
    EXPECT_EQ(textChanges.GetCount(), 0);
    EXPECT_EQ(levelChanges.GetCount(), 0);

    paused.SetValue(0.0);
    levelPaused.SetValue(0.0);
    EXPECT_EQ(levelPaused.GetValue(), 0.0);
    // Nothing was written after resuming, so the one notification from each proxy is the change
    // made during the pause, held back and not lost.
    timers.TickAll();
    EXPECT_EQ(textChanges.GetCount(), 1);
    EXPECT_EQ(levelChanges.GetCount(), 1);
}

} // namespace

namespace
{

// Structure-valued properties of a drawer-like owner: a colour of three
// bytes, a size and an offset, each read and written whole.
struct SRgb
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct SDrawer
{
    // The fields all have different values, so a write that lands in the wrong field or resets a
    // neighbour shows up in the checks.
    SRgb colour{10, 20, 30};
    Orvel::Core::C2DSize size{40, 50};
    Orvel::Core::C2DVector offset{-3, 7};
    // Counts calls of all three setters together, each of which replaces a whole structure.
    int writes = 0;

    SRgb GetColour() const { return colour; }
    void SetColour(const SRgb& value) { colour = value, ++writes; }
    Orvel::Core::C2DSize GetSize() const { return size; }
    void SetSize(const Orvel::Core::C2DSize& value) { size = value, ++writes; }
    Orvel::Core::C2DVector GetOffset() const { return offset; }
    void SetOffset(const Orvel::Core::C2DVector& value) { offset = value, ++writes; }
};

using CChannel = TCaptureValueSubStructWrapper<SDrawer, IConstParamInfo, CParamInfo, SRgb, double>;
using CSizeField = TCaptureValueSubStructWrapper<SDrawer, IConstParamInfo, CParamInfo, Orvel::Core::C2DSize, int>;
using CVectorField =
    TCaptureValueSubStructWrapper<SDrawer, IConstParamInfo, CParamInfo, Orvel::Core::C2DVector, int>;
using CGreen = TColorChannel<SRgb, &SRgb::green>;
using CWidth = TIntField<Orvel::Core::C2DSize, &Orvel::Core::C2DSize::width>;
using CY = TIntField<Orvel::Core::C2DVector, &Orvel::Core::C2DVector::y>;

TEST(CaptureValueSubStructWrapperTests, ChannelWritesKeepTheOtherChannels)
{
    SDrawer drawer;
    CChannel green(&drawer, &SDrawer::GetColour, &SDrawer::SetColour, &CGreen::Get, &CGreen::Set);
    const struct
    {
        double in;
        // The channel is limited to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and is stored
        // as 128, where cutting would store 127. NaN becomes 0.
        int byte;
    } cases[] = {{1.0, 255}, {0.5, 128}, {-1.0, 0}, {2.0, 255}, {std::nan(""), 0}};
    for (const auto& c : cases)
    {
        green.SetValue(c.in);
        EXPECT_EQ(drawer.colour.green, c.byte) << c.in;
        EXPECT_EQ(drawer.colour.red, 10) << c.in;
        EXPECT_EQ(drawer.colour.blue, 30) << c.in;
    }
    drawer.colour.green = 128;
    // Reading divides by 255, so 128 comes back as about 0.502 and not as the 0.5 that was
    // written.
    EXPECT_DOUBLE_EQ(green.GetValue(), 128.0 / 255.0);
}

TEST(CaptureValueSubStructWrapperTests, SizeAndVectorFieldsWriteTheWholeStructureBack)
{
    SDrawer drawer;
    CSizeField width(&drawer, &SDrawer::GetSize, &SDrawer::SetSize, &CWidth::Get, &CWidth::Set);
    // Integer fields are cut toward zero, unlike the rounded colour channels, so 12.9 becomes 12.
    // The height of 50 survives because the current size is fetched before the width is replaced.
    width.SetValue(12.9);
    EXPECT_EQ(drawer.size.width, 12);
    EXPECT_EQ(drawer.size.height, 50);
    EXPECT_EQ(width.GetValue(), 12.0);

    CVectorField y(&drawer, &SDrawer::GetOffset, &SDrawer::SetOffset, &CY::Get, &CY::Set);
    y.SetValue(-2.7);
    EXPECT_EQ(drawer.offset.y, -2);
    EXPECT_EQ(drawer.offset.x, -3);
    // Too large for int, so the field stops at INT_MAX.
    y.SetValue(1e12);
    EXPECT_EQ(drawer.offset.y, INT_MAX);
    // One width write and two offset writes: each SetValue calls the structure's setter exactly
    // once.
    EXPECT_EQ(drawer.writes, 3);
}

TEST(CaptureValueSubStructWrapperTests, MissingOwnerOrAccessorReadsTheDefaultAndStillNotifies)
{
    SDrawer drawer;
    CSizeField noOwner(nullptr, &SDrawer::GetSize, &SDrawer::SetSize, &CWidth::Get, &CWidth::Set);
    // Without a field setter the wrapper can still read the width but cannot build a changed
    // structure, so writes must leave the drawer alone.
    CSizeField noFieldSetter(&drawer, &SDrawer::GetSize, &SDrawer::SetSize, &CWidth::Get, nullptr);
    CSizeField noFieldGetter(&drawer, &SDrawer::GetSize, &SDrawer::SetSize, nullptr, &CWidth::Set);
    for (CSizeField* wrapper : {&noOwner, &noFieldSetter, &noFieldGetter})
        wrapper->GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 100.0, 33.0, "width", ""));
    // 33.0 is the copied default and differs from the real width of 40, so the checks can tell
    // which source answered.
    EXPECT_EQ(noOwner.GetValue(), 33.0);
    EXPECT_EQ(noFieldGetter.GetValue(), 33.0);
    EXPECT_EQ(noFieldSetter.GetValue(), 40.0);

    CCountingCommand changes;
    noFieldSetter.GetValueChangedEvent().Connect(&changes);
    // The write is dropped, with the width still 40 and no setter call, yet the event fires;
    // listeners cannot take a notification as proof that the value changed.
    noFieldSetter.SetValue(5.0);
    noOwner.SetValue(5.0);
    EXPECT_EQ(drawer.writes, 0);
    EXPECT_EQ(drawer.size.width, 40);
    EXPECT_EQ(changes.GetCount(), 1) << "the own event fires after every write";
}

TEST(CaptureValueSubStructWrapperTests, GivenEventIsLeftToTheOwnerAndTextsAreClamped)
{
    SDrawer drawer;
    Orvel::Core::CEventProvider sizeChanged;
    CSizeField width(&drawer, &SDrawer::GetSize, &SDrawer::SetSize, &CWidth::Get, &CWidth::Set, &sizeChanged);
    width.GetWritableInfo().CopyFrom(CParamInfo(1, 0.0, 100.0, 0.0, "width", ""));
    CCountingCommand changes;
    width.GetValueChangedEvent().Connect(&changes);
    EXPECT_TRUE(width.TrySetValueFromText("250"));
    EXPECT_EQ(drawer.size.width, 100);
    EXPECT_FALSE(width.TrySetValueFromText("wide"));
    // The single write is the accepted "250", stored as 100; "wide" was refused before the setter.
    // The listener stays at 0 because sizeChanged belongs to the owner, which never fires it here.
    EXPECT_EQ(drawer.writes, 1);
    EXPECT_EQ(changes.GetCount(), 0);
}

} // namespace

#include "core/base/Geometry.h"
#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"
#include "tests/core/HandDrivenDoubles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// Every form of the wrappers through the same checks: the parameter and the
// string kind, each value type, plain and sub-structure, read-only and
// writable; each reads, writes (writable forms), has its event and mirrors
// gestures.
namespace WrapperForms
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Core::C2DSize;
using CListener = Orvel::Tests::CRunCountingCommand;

enum class EDrawStyle : std::uint8_t
{
    Wire,
    Solid,
    Shaded
};

struct SBytes
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct SOwner
{
    bool flag = false;
    int count = 0;
    float gain = 0.0f;
    double level = 0.0;
    std::int64_t frames = 0;
    EDrawStyle style = EDrawStyle::Wire;
    std::string text;
    SBytes colour;
    C2DSize size;

    bool GetFlag() const { return flag; }
    void SetFlag(bool value) { flag = value; }
    int GetCount() const { return count; }
    void SetCount(int value) { count = value; }
    float GetGain() const { return gain; }
    void SetGain(float value) { gain = value; }
    double GetLevel() const { return level; }
    void SetLevel(double value) { level = value; }
    std::int64_t GetFrames() const { return frames; }
    void SetFrames(std::int64_t value) { frames = value; }
    EDrawStyle GetStyle() const { return style; }
    void SetStyle(int value) { style = static_cast<EDrawStyle>(value); }
    void SetDrawStyle(EDrawStyle value) { style = value; }
    const char* GetText() const { return text.c_str(); }
    void SetText(const char* value) { text = value; }
    SBytes GetColour() const { return colour; }
    void SetColour(const SBytes& value) { colour = value; }
    C2DSize GetSize() const { return size; }
    void SetSize(const C2DSize& value) { size = value; }
    // Non-const, as the layout cells' getters are.
    Orvel::Core::C2DPoint GetPosition() { return {size.width / 2, size.height / 2}; }
};

using CBlue = TColorChannel<SBytes, &SBytes::blue>;
using CHeight = TIntField<C2DSize, &C2DSize::height>;
using CPointY = TIntField<Orvel::Core::C2DPoint, &Orvel::Core::C2DPoint::y>;

// Each form: how to build it over an owner (with or without the owner's event
// and capture), a state of the owner and what reads from it, and for writable
// forms a write and what the owner then holds.
struct SReadOnlyBool
{
    using Wrapper = TConstCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, bool>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetFlag, e, c);
    }
    static void Prepare(SOwner& o) { o.flag = true; }
    static double Expected() { return 1.0; }
};
struct SReadOnlyDouble
{
    using Wrapper = TConstCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, double>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetLevel, e, c);
    }
    static void Prepare(SOwner& o) { o.level = -0.125; }
    static double Expected() { return -0.125; }
};
struct SReadOnlyText
{
    using Wrapper = TConstCaptureValueWrapper<SOwner, IConstStringInfo, CStringInfo, const char*>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetText, e, c);
    }
    static void Prepare(SOwner& o) { o.text = "vendor"; }
    static std::string Expected() { return "vendor"; }
};
struct SReadOnlyColour
{
    using Wrapper = TConstCaptureValueSubStructWrapper<SOwner, IConstParamInfo, CParamInfo, SBytes, double>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetColour, &CBlue::Get, e, c);
    }
    static void Prepare(SOwner& o) { o.colour = {1, 2, 51}; }
    static double Expected() { return 0.2; }
};
struct SReadOnlyInt
{
    using Wrapper = TConstCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, int>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetCount, e, c);
    }
    static void Prepare(SOwner& o) { o.count = -2; }
    static double Expected() { return -2.0; }
};
struct SReadOnlyFloat
{
    using Wrapper = TConstCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, float>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetGain, e, c);
    }
    static void Prepare(SOwner& o) { o.gain = 0.25f; }
    static double Expected() { return 0.25; }
};
struct SReadOnlyEnumeration
{
    using Wrapper = TConstCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, EDrawStyle>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetStyle, e, c);
    }
    static void Prepare(SOwner& o) { o.style = EDrawStyle::Solid; }
    static double Expected() { return 1.0; }
};
struct SReadOnlyPointField
{
    using Wrapper =
        TConstCaptureValueSubStructWrapper<SOwner, IConstParamInfo, CParamInfo, Orvel::Core::C2DPoint, int>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetPosition, &CPointY::Get, e, c);
    }
    static void Prepare(SOwner& o) { o.size = {10, -14}; }
    static double Expected() { return -7.0; }
};
struct SWritableBool
{
    using Wrapper = TCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, bool, bool>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetFlag, &SOwner::SetFlag, e, c, c);
    }
    static void Prepare(SOwner& o) { o.flag = true; }
    static double Expected() { return 1.0; }
    static double Write() { return 0.0; }
    static bool Landed(const SOwner& o) { return !o.flag; }
};
struct SWritableInt
{
    using Wrapper = TCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, int, int>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetCount, &SOwner::SetCount, e, c, c);
    }
    static void Prepare(SOwner& o) { o.count = -7; }
    static double Expected() { return -7.0; }
    static double Write() { return 12.75; }
    static bool Landed(const SOwner& o) { return o.count == 12; }
};
struct SWritableFloat
{
    using Wrapper = TCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, float, float>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetGain, &SOwner::SetGain, e, c, c);
    }
    static void Prepare(SOwner& o) { o.gain = 0.25f; }
    static double Expected() { return 0.25; }
    static double Write() { return 0.5; }
    static bool Landed(const SOwner& o) { return o.gain == 0.5f; }
};
struct SWritableInt64
{
    using Wrapper = TCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, std::int64_t, std::int64_t>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetFrames, &SOwner::SetFrames, e, c, c);
    }
    static void Prepare(SOwner& o) { o.frames = std::int64_t{1} << 40; }
    static double Expected() { return 1099511627776.0; }
    static double Write() { return -3.0; }
    static bool Landed(const SOwner& o) { return o.frames == -3; }
};
// An enumeration is written as int, as the publishers do.
struct SWritableEnumeration
{
    using Wrapper = TCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, EDrawStyle, int>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetStyle, &SOwner::SetStyle, e, c, c);
    }
    static void Prepare(SOwner& o) { o.style = EDrawStyle::Shaded; }
    static double Expected() { return 2.0; }
    static double Write() { return 1.0; }
    static bool Landed(const SOwner& o) { return o.style == EDrawStyle::Solid; }
};
struct SWritableDouble
{
    using Wrapper = TCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, double, double>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetLevel, &SOwner::SetLevel, e, c, c);
    }
    static void Prepare(SOwner& o) { o.level = 0.75; }
    static double Expected() { return 0.75; }
    static double Write() { return -1.5; }
    static bool Landed(const SOwner& o) { return o.level == -1.5; }
};
// Written as int through the owner's setter of the enumeration.
struct SWritableEnumerationSetter
{
    using Wrapper = TCaptureValueWrapper<SOwner, IConstParamInfo, CParamInfo, EDrawStyle, int>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetStyle, &SOwner::SetDrawStyle, e, c, c);
    }
    static void Prepare(SOwner& o) { o.style = EDrawStyle::Wire; }
    static double Expected() { return 0.0; }
    static double Write() { return 2.5; }
    static bool Landed(const SOwner& o) { return o.style == EDrawStyle::Shaded; }
};
struct SWritableColourChannel
{
    using Wrapper = TCaptureValueSubStructWrapper<SOwner, IConstParamInfo, CParamInfo, SBytes, double>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetColour, &SOwner::SetColour, &CBlue::Get, &CBlue::Set, e, c);
    }
    static void Prepare(SOwner& o) { o.colour = {9, 8, 255}; }
    static double Expected() { return 1.0; }
    static double Write() { return 0.2; }
    static bool Landed(const SOwner& o) { return o.colour.red == 9 && o.colour.green == 8 && o.colour.blue == 51; }
};
struct SWritableText
{
    using Wrapper = TCaptureValueWrapper<SOwner, IConstStringInfo, CStringInfo, const char*, const char*>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetText, &SOwner::SetText, e, c, c);
    }
    static void Prepare(SOwner& o) { o.text = "Main"; }
    static std::string Expected() { return "Main"; }
    static const char* Write() { return "Aux"; }
    static bool Landed(const SOwner& o) { return o.text == "Aux"; }
};
struct SWritableSizeField
{
    using Wrapper = TCaptureValueSubStructWrapper<SOwner, IConstParamInfo, CParamInfo, C2DSize, int>;
    static auto Make(SOwner* o, Orvel::Core::IEventProvider* e, CCapture* c)
    {
        return std::make_unique<Wrapper>(o, &SOwner::GetSize, &SOwner::SetSize, &CHeight::Get, &CHeight::Set, e, c);
    }
    static void Prepare(SOwner& o) { o.size = {30, 40}; }
    static double Expected() { return 40.0; }
    static double Write() { return 64.0; }
    static bool Landed(const SOwner& o) { return o.size.width == 30 && o.size.height == 64; }
};

template <typename T>
concept CWritable = requires { T::Write(); };

template <typename Form>
class CaptureValueWrapperFormsTests : public ::testing::Test
{
};

using Forms = ::testing::Types<SReadOnlyBool, SReadOnlyInt, SReadOnlyFloat, SReadOnlyDouble, SReadOnlyEnumeration,
                               SReadOnlyText, SReadOnlyColour, SReadOnlyPointField, SWritableBool, SWritableInt,
                               SWritableFloat, SWritableDouble, SWritableInt64, SWritableEnumeration,
                               SWritableEnumerationSetter, SWritableText, SWritableColourChannel, SWritableSizeField>;
TYPED_TEST_SUITE(CaptureValueWrapperFormsTests, Forms);

template <typename V>
auto AsComparable(V value)
{
    if constexpr (std::is_same_v<V, const char*>)
        return std::string(value != nullptr ? value : "");
    else
        return value;
}

TYPED_TEST(CaptureValueWrapperFormsTests, ReadsWritesAndBorrowsEventAndCapture)
{
    using Form = TypeParam;
    SOwner owner;
    Form::Prepare(owner);
    Orvel::Core::CEventProvider ownerEvent;
    CCapture ownerCapture;
    const auto own = Form::Make(&owner, nullptr, nullptr);
    const auto borrowing = Form::Make(&owner, &ownerEvent, &ownerCapture);

    EXPECT_EQ(AsComparable(own->GetValue()), Form::Expected());
    EXPECT_EQ(AsComparable(borrowing->GetValue()), Form::Expected());

    EXPECT_EQ(&borrowing->GetValueChangedEvent(), &ownerEvent);
    EXPECT_NE(&own->GetValueChangedEvent(), &ownerEvent);
    CListener ownChanges;
    CListener ownerChanges;
    own->GetValueChangedEvent().AddListener(&ownChanges);
    borrowing->GetValueChangedEvent().AddListener(&ownerChanges);

    CListener captures;
    borrowing->GetCaptureEvent().AddListener(&captures);
    ownerCapture.Capture();
    EXPECT_TRUE(borrowing->IsCaptured());
    EXPECT_EQ(captures.runs, 1);
    ownerCapture.Release();

    if constexpr (CWritable<Form>)
    {
        own->SetValue(Form::Write());
        EXPECT_TRUE(Form::Landed(owner));
        EXPECT_EQ(ownChanges.runs, 1);
        Form::Prepare(owner);
        borrowing->SetValue(Form::Write());
        EXPECT_TRUE(Form::Landed(owner));
        EXPECT_EQ(ownerChanges.runs, 0);

        // Gestures begun through the wrapper: its own state, or the owner's.
        own->Capture();
        EXPECT_TRUE(own->IsCaptured());
        own->Release();
        borrowing->Capture();
        EXPECT_TRUE(ownerCapture.IsCaptured());
        EXPECT_EQ(captures.runs, 2);
        borrowing->Release();
    }
    else
    {
        Form::Prepare(owner);
        EXPECT_EQ(ownChanges.runs, 0);
    }
    EXPECT_FALSE(own->IsCaptured());
    ownerEvent.Notify();
    EXPECT_EQ(ownerChanges.runs, 1);
    EXPECT_EQ(ownChanges.runs, CWritable<Form> ? 1 : 0);

    ownerEvent.Disconnect(&ownerChanges);
    ownerCapture.GetCaptureEvent().Disconnect(&captures);
    own->GetValueChangedEvent().Disconnect(&ownChanges);
}

} // namespace WrapperForms

// Frequency responses of filter sections: values against a direct complex
// evaluation of the same coefficients, the Nyquist and DC edges, the stored
// form with its restore rule, and creation by class identifier.
#include "math/functions/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>

#include "core/objects/ObjectsFactory.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"

namespace
{
using namespace Orvel::Audio::DSP::Functions;
using Orvel::Math::IFunction;
using Orvel::Runtime::CreateRuntimeObject;
using Orvel::Runtime::CreateRuntimeObjectAs;
using Orvel::Runtime::TypeIdOf;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::CXmlBaseDataObject;
using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::IReadDataStream;
using Orvel::Serialization::kValuesAsAttributes;
using Complex = std::complex<double>;

// Puts the Nyquist frequency at 24000, the last entry of the table below.
constexpr double kSampleRate = 48000.0;
// The ends are the special points of the unit circle: at 0 the one-sample delay is 1 and at 24000
// it is -1. 23999 checks the approach to that edge.
constexpr double kFrequencies[] = {0.0, 20.0, 440.0, 1000.0, 5000.0, 12000.0, 20000.0, 23999.0, 24000.0};

struct SBiquad
{
    // The order matches the arguments of SetCoefficients and the brace lists below; exchanging two
    // members would silently alter the filters.
    double b0, b1, b2, a1, a2;
};

// Coefficients for the recursion that adds its output terms (so a1 and a2 have
// the opposite sign of the usual denominator): low-pass, high-pass, peak, notch.
constexpr SBiquad kBiquads[] = {
    {0.0200833656, 0.0401667312, 0.0200833656, 1.5610180758, -0.6413515381},
    {0.8005999, -1.6011998, 0.8005999, 1.5610180758, -0.6413515381},
    {1.0352, -1.7822, 0.7801, 1.7822, -0.8153},
    {0.97, -1.8, 0.97, 1.78, -0.94},
};

struct SMonoQuad
{
    double b0, b1, a1;
};

// The first has gain 1 at DC and 0 at Nyquist, the second the reverse. The third has a negative a1
// and keeps 0.25 / 0.7 at Nyquist.
constexpr SMonoQuad kMonoQuads[] = {{0.1, 0.1, 0.8}, {0.9, -0.9, 0.8}, {0.5, 0.25, -0.3}};

// H(e^{i w}) of the recursion y = b0 x + b1 x' + b2 x'' + a1 y' + a2 y''.
Complex BiquadAt(const SBiquad& s, double frequency)
{
    // One sample of delay as a unit complex number. At 12000 Hz the angle is a quarter turn
    // backwards, so the delay is -i.
    const Complex zInv = std::polar(1.0, -2.0 * std::numbers::pi * frequency / kSampleRate);
    // The output terms are added in the recursion, so moving them to the left side gives them a
    // minus in the denominator.
    return (s.b0 + s.b1 * zInv + s.b2 * zInv * zInv) / (1.0 - s.a1 * zInv - s.a2 * zInv * zInv);
}

// The same evaluation with b2 and a2 left out, giving a reference that does not use the classes
// under test.
Complex MonoQuadAt(const SMonoQuad& s, double frequency)
{
    const Complex zInv = std::polar(1.0, -2.0 * std::numbers::pi * frequency / kSampleRate);
    return (s.b0 + s.b1 * zInv) / (1.0 - s.a1 * zInv);
}

// A phase in turns is a lag: turning the response by it gives its modulus.
// At a zero of the response (within rounding) the phase has no meaning.
void ExpectPhaseIsLagOf(double turns, Complex response)
{
    EXPECT_GE(turns, -1.0);
    EXPECT_LE(turns, 1.0);
    if (std::abs(response) < 1e-12)
        return;
    // Multiplying adds the lag to the response's angle, and dividing by the modulus leaves 1 + 0i
    // if they cancel. For a response of -i, a lag of 0.25 turns gives i * -i = 1. A lag of -0.75
    // passes too, since whole turns make no difference.
    const Complex unit = std::polar(1.0, 2.0 * std::numbers::pi * turns) * response / std::abs(response);
    EXPECT_NEAR(unit.real(), 1.0, 1e-9);
    EXPECT_NEAR(unit.imag(), 0.0, 1e-9);
}

// Serves the gain and the phase class alike, because both have the same setters. The sample rate
// must be set as well: without it a section answers for DC at every frequency.
template <class Section> Section MakeBiquad(const SBiquad& s)
{
    Section section;
    section.SetCoefficients(s.b0, s.b1, s.b2, s.a1, s.a2);
    section.SetSampleRate(kSampleRate);
    return section;
}

template <class Section> Section MakeMonoQuad(const SMonoQuad& s)
{
    Section section;
    section.SetCoefficients(s.b0, s.b1, s.a1);
    section.SetSampleRate(kSampleRate);
    return section;
}

TEST(FilterResponseTest, DefaultsGiveUnitGainZeroPhaseAndSilentFirstOrderSection)
{
    for (double frequency : {0.0, 1000.0, 1e9})
    {
        // The default second-order section has b0 = 1 and zeros elsewhere, so it passes its input
        // unchanged.
        EXPECT_EQ(CBiquadGain().Evaluate(frequency), 1.0);
        EXPECT_EQ(CBiquadPhaseShift().Evaluate(frequency), 0.0);
        // All coefficients of a default first-order section are 0, so its gain is 0 / 1. The phase
        // of that zero response is reported as 0 rather than NaN.
        EXPECT_EQ(CMonoQuadGain().Evaluate(frequency), 0.0);
        EXPECT_EQ(CMonoQuadPhaseShift().Evaluate(frequency), 0.0);
        // With no sections and the odd stage off the product is empty, which gives 1.
        EXPECT_EQ(CFilterCascadeGainResponse().Evaluate(frequency), 1.0);
    }
}

TEST(FilterResponseTest, ValuesMatchComplexEvaluationOfTheSameCoefficients)
{
    for (const SBiquad& s : kBiquads)
    {
        const auto gain = MakeBiquad<CBiquadGain>(s);
        const auto phase = MakeBiquad<CBiquadPhaseShift>(s);
        for (double frequency : kFrequencies)
        {
            SCOPED_TRACE(frequency);
            const Complex expected = BiquadAt(s, frequency);
            // The tolerance is absolute near a zero of the response and grows with the modulus for
            // large gains, so one bound suits both the stop band and the peak.
            EXPECT_NEAR(gain.Evaluate(frequency), std::abs(expected), 1e-9 * (1.0 + std::abs(expected)));
            ExpectPhaseIsLagOf(phase.Evaluate(frequency), expected);
        }
    }
    for (const SMonoQuad& s : kMonoQuads)
    {
        const auto gain = MakeMonoQuad<CMonoQuadGain>(s);
        const auto phase = MakeMonoQuad<CMonoQuadPhaseShift>(s);
        for (double frequency : kFrequencies)
        {
            SCOPED_TRACE(frequency);
            const Complex expected = MonoQuadAt(s, frequency);
            EXPECT_NEAR(gain.Evaluate(frequency), std::abs(expected), 1e-9 * (1.0 + std::abs(expected)));
            ExpectPhaseIsLagOf(phase.Evaluate(frequency), expected);
        }
    }
}

TEST(FilterResponseTest, WithoutSampleRateEveryFrequencyGivesTheDcGain)
{
    CBiquadGain biquad;
    biquad.SetCoefficients(0.5, 0.25, -0.125, 0.5, -0.25);
    CMonoQuadGain monoQuad;
    monoQuad.SetCoefficients(0.5, -0.25, 0.5);
    for (double frequency : {0.0, 100.0, 1e6})
    {
        // The angle is 0 at every frequency, so the delay is 1 and the coefficients simply add up:
        // (0.5 + 0.25 - 0.125) / (1 - 0.5 + 0.25), and (0.5 - 0.25) / (1 - 0.5) for the
        // first-order section.
        EXPECT_DOUBLE_EQ(biquad.Evaluate(frequency), 0.625 / 0.75);
        EXPECT_DOUBLE_EQ(monoQuad.Evaluate(frequency), 0.25 / 0.5);
    }
}

TEST(FilterResponseTest, AboveNyquistGainsHoldTheNyquistValueAndPhasesAreZero)
{
    // The peak filter has gain 1 at Nyquist, where b0 - b1 + b2 and 1 + a1 - a2 both come to
    // 3.5975. With the low-pass the held value would be 0 and could not be told from silence.
    const SBiquad& s = kBiquads[2];
    const auto biquadGain = MakeBiquad<CBiquadGain>(s);
    const auto biquadPhase = MakeBiquad<CBiquadPhaseShift>(s);
    const auto monoGain = MakeMonoQuad<CMonoQuadGain>(kMonoQuads[2]);
    const auto monoPhase = MakeMonoQuad<CMonoQuadPhaseShift>(kMonoQuads[2]);
    const double nyquist = kSampleRate / 2.0;
    // Shows that the phase is not zero just below the edge, so the zeros above it come from the
    // cut-off and not from the filter itself.
    ASSERT_NE(biquadPhase.Evaluate(nyquist - 100.0), 0.0);
    for (double above : {nyquist + 1.0, 30000.0, 1e7})
    {
        // Exact equality: the gain is held at the edge. Without the hold the response would
        // mirror, and 30000 Hz would give the gain of 18000 Hz.
        EXPECT_EQ(biquadGain.Evaluate(above), biquadGain.Evaluate(nyquist));
        EXPECT_EQ(monoGain.Evaluate(above), monoGain.Evaluate(nyquist));
        EXPECT_EQ(biquadPhase.Evaluate(above), 0.0);
        EXPECT_EQ(monoPhase.Evaluate(above), 0.0);
    }
}

// Reads a child object with a function.
class CChildReader : public Orvel::Serialization::IDeSerialize
{
public:
    // Lets a lambda stand in for an object to be restored, since ReadObject hands the child stream
    // to an IDeSerialize.
    explicit CChildReader(std::function<bool(const IReadDataStream&)> read) : m_read(std::move(read)) {}
    bool DeSerialize(const IReadDataStream& in) override { return m_read(in); }

private:
    // The callable is stored by value, so the lambda passed in may be a temporary.
    std::function<bool(const IReadDataStream&)> m_read;
};

// Three sections behind a first-order stage.
CFilterCascadeGainResponse MakeCascade()
{
    CFilterCascadeGainResponse cascade;
    // The count comes first, because the loop below indexes sections that must already exist.
    cascade.GetBiquads().SetCount(3, false);
    for (int i = 0; i < 3; ++i)
    {
        const SBiquad& s = kBiquads[i];
        cascade.GetBiquads()[i].SetCoefficients(s.b0, s.b1, s.b2, s.a1, s.a2);
    }
    cascade.SetUseOddStage(true);
    cascade.GetOddFilter().SetCoefficients(kMonoQuads[0].b0, kMonoQuads[0].b1, kMonoQuads[0].a1);
    // Set once the sections are in place: the cascade passes its rate on to them, and the tests
    // read it back from each section as an inverse.
    cascade.SetSampleRate(kSampleRate);
    return cascade;
}

TEST(FilterResponseTest, CascadeMultipliesItsSectionGains)
{
    CFilterCascadeGainResponse cascade = MakeCascade();
    for (double frequency : kFrequencies)
    {
        // The product is taken over complex values and its modulus only at the end. This equals
        // the product of the separate moduli, which is what the cascade returns.
        Complex expected = MonoQuadAt(kMonoQuads[0], frequency);
        for (int i = 0; i < 3; ++i)
            expected *= BiquadAt(kBiquads[i], frequency);
        EXPECT_NEAR(cascade.Evaluate(frequency), std::abs(expected), 1e-9 * (1.0 + std::abs(expected)));
    }
    cascade.SetUseOddStage(false);
    // The odd stage has a gain of about 0.86 at 1000 Hz, so a cascade that still applied it would
    // miss this value clearly.
    const double withoutOdd = std::abs(BiquadAt(kBiquads[0], 1000.0) * BiquadAt(kBiquads[1], 1000.0) *
                                       BiquadAt(kBiquads[2], 1000.0));
    EXPECT_NEAR(cascade.Evaluate(1000.0), withoutOdd, 1e-9);

    cascade.SetSampleRate(0.0);
    // A rate of 0 is stored as an inverse of 0 and not as 1 / 0, and it reaches the odd filter as
    // well as the biquads.
    EXPECT_EQ(cascade.GetOddFilter().GetInvSampleRate(), 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cascade.GetBiquads()[i].GetInvSampleRate(), 0.0);
}

TEST(FilterResponseTest, CascadeStoresCountedSectionsAndReadsThemBackIntoAnEmptyCascade)
{
    const CFilterCascadeGainResponse cascade = MakeCascade();
    CMemDataObject stored;
    ASSERT_TRUE(cascade.Serialize(stored));

    // The sections sit in a child object of their own, with the count beside them. They are read
    // field by field here, so the stored layout is checked apart from the class's own restore.
    CChildReader biquads(
        [](const IReadDataStream& in)
        {
            int count = 0;
            EXPECT_TRUE(in.ReadInt("filterCount", count));
            EXPECT_EQ(count, 3);
            // Reports success if the last coefficient is present; the value itself is not looked
            // at.
            CChildReader section(
                [](const IReadDataStream& fields)
                {
                    double a2 = 0.0;
                    return fields.ReadDouble("outputCoeff2", a2);
                });
            for (const char* name : {"filter0", "filter1", "filter2"})
                EXPECT_TRUE(in.ReadObject(name, section)) << name;
            // Names run from 0 to count - 1, so a count of 3 must not leave a fourth section
            // behind.
            EXPECT_FALSE(in.ReadObject("filter3", section));
            return true;
        });
    ASSERT_TRUE(stored.ReadObject("biquads", biquads));
    bool useOddStage = false;
    EXPECT_TRUE(stored.ReadBool("useOddStage", useOddStage));
    EXPECT_TRUE(useOddStage);
    EXPECT_TRUE(stored.Contains("oddFilter"));

    CFilterCascadeGainResponse restored;
    // The restored cascade starts without sections, so it has to create them from the stored count
    // before filling them.
    ASSERT_TRUE(restored.DeSerialize(stored));
    ASSERT_EQ(restored.GetBiquads().GetCount(), 3);
    EXPECT_TRUE(restored.GetUseOddStage());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(restored.GetBiquads()[i].GetOutputCoeff1(), kBiquads[i].a1);
        // The rate travels with the sections: no SetSampleRate call is needed after a restore.
        EXPECT_EQ(restored.GetBiquads()[i].GetInvSampleRate(), 1.0 / kSampleRate);
    }
    EXPECT_EQ(restored.GetOddFilter().GetInputCoeff0(), kMonoQuads[0].b0);
    // Exact equality is fair here, because the same coefficients go through the same arithmetic.
    for (double frequency : kFrequencies)
        EXPECT_EQ(restored.Evaluate(frequency), cascade.Evaluate(frequency));

    // A longer cascade shrinks to the stored count.
    CFilterCascadeGainResponse longer;
    // The two surplus sections must go, or they would remain as extra factors in the product.
    longer.GetBiquads().SetCount(5, false);
    ASSERT_TRUE(longer.DeSerialize(stored));
    EXPECT_EQ(longer.GetBiquads().GetCount(), 3);
}

TEST(FilterResponseTest, CascadeSectionsAddedByARestoreStartAsDefaults)
{
    // Begins with three configured sections, so that old coefficients exist which a later regrowth
    // could bring back.
    CFilterCascadeGainResponse cascade = MakeCascade();
    CMemDataObject oneSection;
    CFilterCascadeGainResponse single;
    single.GetBiquads().SetCount(1, false);
    ASSERT_TRUE(single.Serialize(oneSection));

    // Shrinking keeps the storage: regrowing must not bring old sections back.
    ASSERT_TRUE(cascade.DeSerialize(oneSection));
    ASSERT_EQ(cascade.GetBiquads().GetCount(), 1);
    CMemDataObject countOnly;
    // Must be filled before it is written into countOnly. It announces three sections but holds
    // none of them.
    CMemDataObject threeEmpty;
    threeEmpty.WriteInt("filterCount", 3);
    countOnly.WriteObject("biquads", Orvel::Serialization::CMemDataObjectWriter(threeEmpty));
    // The restore reports failure because the sections are missing, yet it still applies the
    // count, so the cascade ends up with three.
    EXPECT_FALSE(cascade.DeSerialize(countOnly));
    ASSERT_EQ(cascade.GetBiquads().GetCount(), 3);
    // Starts at 1 because section 0 was kept through the shrink and this check is about the
    // regrown ones. Their old b0 values were 0.8005999 and 1.0352, so 1.0 proves that they are
    // new.
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ(cascade.GetBiquads()[i].GetInputCoeff0(), 1.0);
        EXPECT_EQ(cascade.GetBiquads()[i].GetOutputCoeff1(), 0.0);
    }
    EXPECT_FALSE(cascade.GetUseOddStage()) << "a complete stream without useOddStage resets it";
}

TEST(FilterResponseTest, SectionRestoreKeepsMissingFieldsOnPartialStreamsAndResetsThemOtherwise)
{
    CBiquadGain stored = MakeBiquad<CBiquadGain>(kBiquads[0]);
    CXmlDataObject document("Section");
    ASSERT_TRUE(stored.Serialize(document));
    // Leaves a record that lacks just one field, which the partial stream below then presents.
    document.RemoveValue("outputCoeff2");
    const CXmlBaseDataObject partial(document.GetElement(), kValuesAsAttributes, nullptr, true);

    // The notch differs from the stored low-pass in each coefficient, so the origin of a value is
    // plain: a1 becomes 1.5610180758 from the record, while a2 stays at -0.94 from the section.
    CBiquadGain section = MakeBiquad<CBiquadGain>(kBiquads[3]);
    EXPECT_TRUE(section.DeSerialize(partial));
    EXPECT_EQ(section.GetOutputCoeff1(), kBiquads[0].a1);
    EXPECT_EQ(section.GetOutputCoeff2(), kBiquads[3].a2);

    CMemDataObject empty;
    // The in-memory stream counts as complete, so missing fields make the restore fail and fall
    // back to defaults. Those are the pass-through values, b0 = 1 and the rest 0, not the earlier
    // coefficients.
    EXPECT_FALSE(section.DeSerialize(empty));
    EXPECT_EQ(section.GetInputCoeff0(), 1.0);
    EXPECT_EQ(section.GetInputCoeff1(), 0.0);
    EXPECT_EQ(section.GetInputCoeff2(), 0.0);
    EXPECT_EQ(section.GetOutputCoeff1(), 0.0);
    EXPECT_EQ(section.GetOutputCoeff2(), 0.0);
    EXPECT_EQ(section.GetInvSampleRate(), 0.0);

    CMonoQuadGain monoQuad = MakeMonoQuad<CMonoQuadGain>(kMonoQuads[1]);
    EXPECT_FALSE(monoQuad.DeSerialize(empty));
    // The first-order section falls back to 0 here, where the second-order one falls back to 1, so
    // a failed restore silences it instead of making it pass the input.
    EXPECT_EQ(monoQuad.GetInputCoeff0(), 0.0);
    EXPECT_EQ(monoQuad.GetOutputCoeff1(), 0.0);
    EXPECT_EQ(monoQuad.GetInvSampleRate(), 0.0);
}

TEST(FilterResponseTest, ClassesAreCreatedByIdentifierOnlyAsFunctions)
{
    const CBiquadGain biquadGain = MakeBiquad<CBiquadGain>(kBiquads[1]);
    const CBiquadPhaseShift biquadPhase = MakeBiquad<CBiquadPhaseShift>(kBiquads[1]);
    const CMonoQuadGain monoGain = MakeMonoQuad<CMonoQuadGain>(kMonoQuads[1]);
    const CMonoQuadPhaseShift monoPhase = MakeMonoQuad<CMonoQuadPhaseShift>(kMonoQuads[1]);
    const CFilterCascadeGainResponse cascade = MakeCascade();
    const struct
    {
        const char* classId;
        // Refers to the objects above, which must outlive the table.
        const IFunction& original;
    } classes[] = {
        {"{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}", biquadGain},
        {"{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}", biquadPhase},
        {"{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}", cascade},
        {"{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}", monoGain},
        {"{48B0C70A-D795-4688-B588-A030C7283963}", monoPhase},
    };
    for (const auto& c : classes)
    {
        SCOPED_TRACE(c.classId);
        EXPECT_STREQ(c.original.GetTypeId(), c.classId);
        // The identifier is valid but names a curve, so a request for a surface gives null.
        EXPECT_EQ(CreateRuntimeObject(c.classId, TypeIdOf<Orvel::Math::IBinaryFunction>()), nullptr);
        EXPECT_EQ(CreateRuntimeObject(c.classId, "{EC7456EE-AA8C-421C-B49E-3E5CA6519665}"), nullptr)
            << "categories compare case-sensitively";

        // Re-created by identifier and restored, or cloned: the same curve.
        std::unique_ptr<IFunction> created(CreateRuntimeObjectAs<IFunction>(c.classId));
        ASSERT_NE(created, nullptr);
        EXPECT_STREQ(created->GetTypeId(), c.classId);
        CMemDataObject stored;
        // The new object starts with defaults, so the comparison below also depends on the
        // coefficients and the sample rate both being stored. The clone takes the same state
        // without going through a stream.
        ASSERT_TRUE(c.original.Serialize(stored));
        ASSERT_TRUE(created->DeSerialize(stored));
        const std::unique_ptr<IFunction> clone(c.original.Clone());
        EXPECT_STREQ(clone->GetTypeId(), c.classId);
        for (double frequency : {100.0, 3000.0})
        {
            // Compared without tolerance: an equal state must give an identical result, so a
            // rounded or lost coefficient would show.
            EXPECT_EQ(created->Evaluate(frequency), c.original.Evaluate(frequency));
            EXPECT_EQ(clone->Evaluate(frequency), c.original.Evaluate(frequency));
        }
    }
}

} // namespace

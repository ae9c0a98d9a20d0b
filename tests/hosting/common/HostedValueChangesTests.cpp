// Each change of a hosted plug-in's value fires its value-changed event once,
// whatever thread makes it and whatever runs meanwhile, for both formats and
// the project's test effects. A first change by the host, on a thread of its
// own, runs a listener that holds a latch; a second change comes while it is
// held: the host's set on another thread, a load, or the plug-in's own edit
// from its processing on the audio thread. Both changes fire, the second after
// the held listener, and every listener's last read is the second value. The
// audio thread never waits for the held listener: its block returns before the
// latch opens (a block that waited would meet the latch's deadline).

#include "core/base/Command.h"
#include "core/threads/SyncEvents.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/common/HostedPluginsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Audio;
using namespace Orvel::Tests;

// Far longer than any listener runs here: reached only when a change waited for the held listener.
constexpr int kValueLatchDeadlineMs = 10000;
// VST 2 values travel as floats.
constexpr double kValueTolerance = 1e-6;

bool NearValue(double a, double b)
{
    return std::fabs(a - b) <= kValueTolerance;
}

// Counts the events and reads the value as each begins; with a latch, waits for it before returning.
class CValueReader : public Orvel::Core::ICommand
{
public:
    CValueReader(Plugin::CParamObject& param, Orvel::System::CEvent* latch) : m_param(param), m_latch(latch) {}
    void Execute() override
    {
        lastRead.store(m_param.GetValue());
        count.fetch_add(1);
        if (m_latch != nullptr && !m_latch->Wait(kValueLatchDeadlineMs))
            latchMissed.fetch_add(1);
    }
    std::atomic<int> count{0};
    std::atomic<int> latchMissed{0};
    std::atomic<double> lastRead{-1.0};

private:
    Plugin::CParamObject& m_param;
    Orvel::System::CEvent* m_latch;
};

enum class ESecondChange
{
    SetOnAnotherThread,
    Load,
    EditFromProcessing
};

struct SValueChangeCase
{
    const char* name;
    EFormat format;
    ESecondChange second;
};

constexpr SValueChangeCase kValueChangeCases[] = {
    {"VST 2, two threads set one value", EFormat::VST2, ESecondChange::SetOnAnotherThread},
    {"VST 2, a load beside a set", EFormat::VST2, ESecondChange::Load},
    {"VST 2, the effect's edit from processing beside a set", EFormat::VST2, ESecondChange::EditFromProcessing},
    {"VST 3, two threads set one value", EFormat::VST3, ESecondChange::SetOnAnotherThread},
    {"VST 3, a preset load beside a set", EFormat::VST3, ESecondChange::Load},
    {"VST 3, the plug-in's edit from processing beside a set", EFormat::VST3, ESecondChange::EditFromProcessing},
    {"VST 3, a preset load beside a set of a value it does not automate", EFormat::VST3Unautomated,
     ESecondChange::Load},
};

class HostedValueChanges : public CTestVst3AdapterTest
{
};

TEST_F(HostedValueChanges, EachChangeFiresOnceWithItsValueWhateverRunsMeanwhile)
{
    for (const SValueChangeCase& c : kValueChangeCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CHostedUnderTest> hosted = MakeHostedUnderTest(c.format);
        ASSERT_TRUE(hosted->IsReady());
        if (c.second == ESecondChange::Load)
            hosted->PrepareLoad();
        Plugin::CParamObject& param = hosted->Param();
        Orvel::System::CEvent latch;
        CValueReader held(param, &latch);
        CValueReader plain(param, nullptr);
        param.GetValueChangedEvent().AddListener(&held);
        param.GetValueChangedEvent().AddListener(&plain);

        std::thread first([&] { param.SetValue(hosted->first); });
        const bool heldRuns = Orvel::Tests::WaitFor([&] { return held.count.load() >= 1; });
        EXPECT_TRUE(heldRuns) << "the first change fired nothing";
        double expected = hosted->second;
        std::thread releaser;
        // The latch opens once the second change reached the plug-in (its event,
        // on this thread, waits for the held listener) or, for the audio thread,
        // once the block returned.
        const auto releaseWhenHolding = [&](double value) {
            releaser = std::thread([&, value] {
                Orvel::Tests::WaitFor([&] { return NearValue(param.GetValue(), value); });
                latch.Set();
            });
        };
        switch (c.second)
        {
        case ESecondChange::SetOnAnotherThread:
            releaseWhenHolding(expected);
            param.SetValue(expected);
            break;
        case ESecondChange::Load:
            expected = hosted->loaded;
            releaseWhenHolding(expected);
            EXPECT_TRUE(hosted->Load());
            break;
        case ESecondChange::EditFromProcessing:
        {
            expected = hosted->edited;
            std::thread audio([&] { hosted->EditFromProcessing(); });
            audio.join();
            EXPECT_EQ(held.count.load(), 1) << "the block ran a listener";
            break;
        }
        }
        latch.Set();
        first.join();
        if (releaser.joinable())
            releaser.join();
        Orvel::Tests::WaitFor(
            [&] { return held.count.load() >= 2 && plain.count.load() >= 2 && hosted->HostSideIdle(); });
        EXPECT_TRUE(hosted->HostSideIdle());
        EXPECT_EQ(held.latchMissed.load(), 0) << "a change waited for the held listener";
        for (const CValueReader* reader : {&held, &plain})
        {
            EXPECT_EQ(reader->count.load(), 2);
            EXPECT_NEAR(reader->lastRead.load(), expected, kValueTolerance);
        }
        EXPECT_NEAR(param.GetValue(), expected, kValueTolerance);
        Orvel::Core::ICommand* listener = &held;
        param.GetValueChangedEvent().RemoveListener(listener, false);
        listener = &plain;
        param.GetValueChangedEvent().RemoveListener(listener, false);
    }
}

} // namespace

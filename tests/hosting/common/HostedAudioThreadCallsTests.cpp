// Every host call a plug-in makes from inside its processing is handed over to
// the host's report loop, never run on the audio thread: a gesture's begin and
// end around the value it reports, then a new display (VST 2, with io changed
// after it) or a restart with new titles (VST 3). The first listener on the
// host's side holds a latch that opens only once the block returned: a block
// that ran it would meet the latch's deadline. Each call fires once there, in
// the order made: the begin before its value, the end after it.

#include "core/base/Command.h"
#include "core/threads/SyncEvents.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/common/HostedPluginsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Audio;
using namespace Orvel::Tests;

// Far longer than any listener runs here: reached only when the block waited for the held listener.
constexpr int kCallsLatchDeadlineMs = 10000;

// The host side's events in the order they fired, and whether any fired on the audio thread.
class CCallsJournal
{
public:
    void Add(const char* name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_names.emplace_back(name);
        if (std::this_thread::get_id() == audioThread.load())
            ++m_onAudioThread;
    }
    std::vector<std::string> Names()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_names;
    }
    int OnAudioThread()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_onAudioThread;
    }
    std::atomic<std::thread::id> audioThread{};

private:
    std::mutex m_lock;
    std::vector<std::string> m_names;
    int m_onAudioThread = 0;
};

class CJournalledEvent : public Orvel::Core::ICommand
{
public:
    CJournalledEvent(CCallsJournal& journal, const char* name, Orvel::System::CEvent* latch = nullptr)
        : m_journal(journal), m_name(name), m_latch(latch)
    {
    }
    void Execute() override
    {
        m_journal.Add(m_name);
        if (m_latch != nullptr && !m_latch->Wait(kCallsLatchDeadlineMs))
            latchMissed.fetch_add(1);
    }
    std::atomic<int> latchMissed{0};

private:
    CCallsJournal& m_journal;
    const char* m_name;
    Orvel::System::CEvent* m_latch;
};

class HostedAudioThreadCalls : public CTestVst3AdapterTest
{
};

TEST_F(HostedAudioThreadCalls, EachCallFromProcessingFiresOnceInOrderOnTheHostsSideAndNoBlockWaits)
{
    for (EFormat format : {EFormat::VST2, EFormat::VST3})
    {
        SCOPED_TRACE(format == EFormat::VST2 ? "VST 2" : "VST 3");
        std::unique_ptr<CHostedUnderTest> hosted = MakeHostedUnderTest(format);
        ASSERT_TRUE(hosted->IsReady());
        Plugin::CParamObject& param = hosted->Param();
        Orvel::Core::IEventProvider* display = hosted->DisplayChanged();
        ASSERT_NE(display, nullptr);
        CCallsJournal journal;
        Orvel::System::CEvent latch;
        CJournalledEvent capture(journal, "capture", &latch);
        CJournalledEvent value(journal, "value");
        CJournalledEvent release(journal, "release");
        CJournalledEvent shown(journal, "display");
        param.GetCaptureEvent().AddListener(&capture);
        param.GetValueChangedEvent().AddListener(&value);
        param.GetReleaseEvent().AddListener(&release);
        display->AddListener(&shown);

        std::thread audio([&] {
            journal.audioThread.store(std::this_thread::get_id());
            hosted->EditFromProcessing(true);
        });
        audio.join();
        latch.Set();
        const std::vector<std::string> expected = {"capture", "value", "release", "display"};
        Orvel::Tests::WaitFor([&] { return journal.Names().size() >= expected.size() && hosted->HostSideIdle(); });
        EXPECT_EQ(capture.latchMissed.load(), 0) << "the block waited for the host's listener";
        EXPECT_EQ(journal.OnAudioThread(), 0);
        EXPECT_EQ(journal.Names(), expected);
        EXPECT_FALSE(param.IsCaptured());

        param.GetCaptureEvent().Disconnect(&capture);
        param.GetValueChangedEvent().Disconnect(&value);
        param.GetReleaseEvent().Disconnect(&release);
        display->Disconnect(&shown);
    }
}

} // namespace

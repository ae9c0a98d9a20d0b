#pragma once

// A spy between our host and an effect of another maker: it takes the
// effect's dispatcher, setParameter and processReplacing, calls the effect's
// own, and counts the calls that change the effect's state (the opcodes of
// TestVstOpcodeChangesState, and setParameter) and meet processReplacing
// running on another thread, whichever of the two began first. It also counts
// the blocks processed on another program than the one a test expects, and
// may make every block last longer (as on a slower machine), so that a call
// from another thread has more blocks to meet.
// Install it once the adapter is built and before blocks run; it gives the
// effect its own functions back when it goes.

#include "platform/vst2/VST2Interface.h"
#include "tests/hosting/plugins/TestVstJournal.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Orvel::Tests
{

class CVSTEffectSpy
{
public:
    explicit CVSTEffectSpy(Orvel::Platform::VST2::AEffect* effect,
                           std::chrono::microseconds blockTime = std::chrono::microseconds(0))
        : m_effect(effect), m_dispatcher(effect->dispatcher), m_setParameter(effect->setParameter),
          m_processReplacing(effect->processReplacing), m_blockTime(blockTime)
    {
        for (auto& slot : Slots())
        {
            CVSTEffectSpy* expected = nullptr;
            if (slot.compare_exchange_strong(expected, this))
                break;
        }
        effect->dispatcher = &Dispatch;
        effect->setParameter = &SetParameter;
        if (m_processReplacing != nullptr)
            effect->processReplacing = &ProcessReplacing;
    }
    ~CVSTEffectSpy()
    {
        m_effect->dispatcher = m_dispatcher;
        m_effect->setParameter = m_setParameter;
        m_effect->processReplacing = m_processReplacing;
        for (auto& slot : Slots())
        {
            CVSTEffectSpy* self = this;
            slot.compare_exchange_strong(self, nullptr);
        }
    }
    CVSTEffectSpy(const CVSTEffectSpy&) = delete;
    CVSTEffectSpy& operator=(const CVSTEffectSpy&) = delete;

    int ChangesDuringProcess() const { return m_changesDuringProcess.load(); }
    int LastChangeDuringProcess() const { return m_lastChangeDuringProcess.load(); }
    int Blocks() const { return m_blocks.load(); }
    // From now on, blocks processed on another program than `program` count (-1: none do).
    void ExpectProgram(int program) { m_expectedProgram.store(program); }
    int BlocksOffProgram() const { return m_blocksOffProgram.load(); }

private:
    static constexpr int kSlots = 8;

    static std::atomic<CVSTEffectSpy*> (&Slots())[kSlots]
    {
        static std::atomic<CVSTEffectSpy*> slots[kSlots] = {};
        return slots;
    }
    static CVSTEffectSpy& Find(Orvel::Platform::VST2::AEffect* effect)
    {
        for (auto& slot : Slots())
            if (CVSTEffectSpy* spy = slot.load(); spy != nullptr && spy->m_effect == effect)
                return *spy;
        __builtin_trap(); // an effect without its spy: the test installed it wrongly
    }
    // Set on the thread inside processReplacing: its own calls never overlap its processing.
    static bool& InProcessHere()
    {
        static thread_local bool inProcess = false;
        return inProcess;
    }

    // A call met a block when one ran as it began or began before it returned. A block
    // announces itself before it counts itself, a call looks in the other order.
    struct SCall
    {
        bool tracked = false;
        int processStarts = 0;
        bool met = false;
    };
    SCall Enter() const
    {
        SCall call;
        if (InProcessHere())
            return call;
        call.tracked = true;
        call.processStarts = m_processStarts.load();
        call.met = m_inProcess.load();
        return call;
    }
    void Leave(const SCall& call, int opcode)
    {
        if (!call.tracked || (!call.met && m_processStarts.load() == call.processStarts))
            return;
        m_changesDuringProcess.fetch_add(1);
        m_lastChangeDuringProcess.store(opcode);
    }

    static intptr_t Dispatch(Orvel::Platform::VST2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* pointer, float option)
    {
        CVSTEffectSpy& spy = Find(effect);
        if (TestVstOpcodeChangesState(opcode) == 0)
            return spy.m_dispatcher(effect, opcode, index, value, pointer, option);
        const SCall call = spy.Enter();
        const intptr_t answer = spy.m_dispatcher(effect, opcode, index, value, pointer, option);
        spy.Leave(call, opcode);
        return answer;
    }
    static void SetParameter(Orvel::Platform::VST2::AEffect* effect, int32_t index, float value)
    {
        CVSTEffectSpy& spy = Find(effect);
        const SCall call = spy.Enter();
        spy.m_setParameter(effect, index, value);
        spy.Leave(call, -1);
    }
    static void ProcessReplacing(Orvel::Platform::VST2::AEffect* effect, float** inputs, float** outputs,
                                 int32_t frames)
    {
        CVSTEffectSpy& spy = Find(effect);
        InProcessHere() = true;
        spy.m_inProcess.store(true);
        spy.m_processStarts.fetch_add(1);
        const int expected = spy.m_expectedProgram.load();
        if (expected >= 0 &&
            spy.m_dispatcher(effect, Orvel::Platform::VST2::effGetProgram, 0, 0, nullptr, 0.0f) != expected)
            spy.m_blocksOffProgram.fetch_add(1);
        const auto started = std::chrono::steady_clock::now();
        spy.m_processReplacing(effect, inputs, outputs, frames);
        while (std::chrono::steady_clock::now() - started < spy.m_blockTime)
            std::this_thread::yield();
        spy.m_blocks.fetch_add(1);
        spy.m_inProcess.store(false);
        InProcessHere() = false;
    }

    Orvel::Platform::VST2::AEffect* m_effect;
    Orvel::Platform::VST2::VSTDispatcherProc m_dispatcher;
    Orvel::Platform::VST2::VSTSetParameterProc m_setParameter;
    Orvel::Platform::VST2::VSTProcessProc m_processReplacing;
    std::chrono::microseconds m_blockTime;
    std::atomic<bool> m_inProcess{false};
    std::atomic<int> m_processStarts{0};
    std::atomic<int> m_changesDuringProcess{0};
    std::atomic<int> m_lastChangeDuringProcess{0};
    std::atomic<int> m_blocks{0};
    std::atomic<int> m_expectedProgram{-1};
    std::atomic<int> m_blocksOffProgram{0};
};

} // namespace Orvel::Tests

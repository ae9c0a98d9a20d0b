#pragma once

// The host's component handler given to a hosted VST 3 controller: the
// plug-in's edit reports reach the host parameters (gestures as captures of
// the parameter, values through the collection, which the processor sends on
// at the next block) and the plug-in's edit gestures (one capture of the host
// model per outermost gesture; a lone change opens an automatic one).
// Restarts: parameter values changed (4) takes the controller's values into
// the host parameters (the processor sends on the changed ones) and counts as
// a state change, titles changed (16) refreshes the descriptions; every other
// flag is ignored.
//
// Threads: the plug-in calls from any thread. A call from inside its
// processing (the audio thread) that would do more than mark a value (a
// gesture's begin or end, a group edit, a restart, dirty, an edit of no host
// parameter) is handed over to the host's report loop
// (Hosting::CHostedParamReports::HandOverCall) and made there, in the order
// the calls came, an end after the values reported before it; the audio
// thread never runs the host's listeners nor takes its locks. Detach (on the thread that owns
// the plug-in, before the parameters and gestures go) waits for the calls that
// other threads are making at that moment; from then on every call answers
// kResultOk and changes nothing. Reference counted: made with one reference
// (its maker's), the controller takes its own.

#include "hosting/common/HostedParamReports.h"
#include "platform/vst3/VST3Controller.h"

#include <atomic>

namespace Orvel::Audio::VST3Host
{

class CVST3EditGestures;
class CVST3HostParamsAdapter;

class CVST3ComponentHandler final : public Platform::VST3::IComponentHandler,
                                    public Platform::VST3::IComponentHandler2,
                                    public Platform::VST3::IUnitHandler
{
public:
    // Neither is owned; either may be null.
    CVST3ComponentHandler(CVST3HostParamsAdapter* params, CVST3EditGestures* gestures);

    // Answers FUnknown, IComponentHandler, IComponentHandler2 and IUnitHandler.
    Platform::VST3::tresult queryInterface(const Platform::VST3::TUID iid, void** obj) override;
    Platform::VST3::uint32 addRef() override;
    Platform::VST3::uint32 release() override;

    Platform::VST3::tresult beginEdit(Platform::VST3::ParamID id) override;
    Platform::VST3::tresult performEdit(Platform::VST3::ParamID id, Platform::VST3::ParamValue value) override;
    Platform::VST3::tresult endEdit(Platform::VST3::ParamID id) override;
    Platform::VST3::tresult restartComponent(Platform::VST3::int32 flags) override;

    // true counts as a state change; false does nothing.
    Platform::VST3::tresult setDirty(Platform::VST3::TBool state) override;
    // Always kNotImplemented: the host opens editors itself.
    Platform::VST3::tresult requestOpenEditor(Platform::VST3::FIDString name) override;
    Platform::VST3::tresult startGroupEdit() override;
    Platform::VST3::tresult finishGroupEdit() override;

    Platform::VST3::tresult notifyUnitSelection(Platform::VST3::UnitID unitId) override;
    Platform::VST3::tresult notifyProgramListChange(Platform::VST3::ProgramListID listId,
                                                    Platform::VST3::int32 programIndex) override;

    // Forgets parameters and gestures, after the calls in flight on other threads.
    void Detach();
    Platform::VST3::IComponentHandler* GetHandlerFace() { return this; }

private:
    ~CVST3ComponentHandler() = default;
    class CCall;
    // The calls handed over from the audio thread, made again on the report loop.
    class CHandedOverCalls : public Hosting::IHostedReportTarget
    {
    public:
        explicit CHandedOverCalls(CVST3ComponentHandler& handler) : m_handler(handler) {}
        void TakeHandedOverReport(int) override {}
        void TakeHandedOverCall(int code, int argument) override;

    private:
        CVST3ComponentHandler& m_handler;
    };
    // True when the call came from inside processing and was handed over.
    bool HandOver(CCall& call, int code, int argument, int valueFirst = -1);

    Platform::VST3::CVST3RefCount m_refs;
    std::atomic<CVST3HostParamsAdapter*> m_params;
    std::atomic<CVST3EditGestures*> m_gestures;
    std::atomic<int> m_inFlight{0};
    CHandedOverCalls m_handedOver{*this};
};

} // namespace Orvel::Audio::VST3Host

// The MODEL section of skins and model files comes from skin authors: any text
// must go through both passes of the model factory and its staged build with
// logged errors at worst, whatever the attributes of the MODEL element say
// (script options, refresh periods of host objects, identifiers).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/objects/MessageLog.h"
#include "core/timers/RefreshTime.h"
#include "datamodel/capture/gestures/Capture.h"
#include "math/formula/FormulaParse.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "skin/model/SkinModelSubObjects.h"

namespace
{

using namespace Orvel;

// A host object with a refresh period, as the timer-polled proxies of a plug-in are.
class CPolled : public virtual System::IRefreshTime
{
public:
    void SetRefreshTime(int periodMs) override { m_period = periodMs; }
    int GetRefreshTime() const override { return m_period; }

private:
    int m_period = 20;
};

// Elements one input may go through, replays included. Under the sanitizers
// each element costs some 20 microseconds, so the inputs that expand up to the
// budget (a REPEAT or a collection of a huge count, which mutations find at
// once) set the pace of a run: at 20000 they took about 0.4 s each. 2000 still
// reaches the budget's stop in a few steps.
constexpr long long kElementBudget = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parser reads a zero-terminated text: stop at the first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    parser.SetElementBudget(kElementBudget);
    DataModel::CCapture ui;
    CPolled polled;
    AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
    auto* host = new Runtime::CDynamicObject();
    host->AddTypedInterface<System::IRefreshTime>(&polled, false);
    model.GetObjects()->AddObject("meter", host, 1);

    AppEngine::CSkinModelFactory factory(&log, parser, model, nullptr);
    factory.SetGUICaptureSource(&ui);
    for (const bool preParse : {true, false})
    {
        parser.ResetHandlers();
        parser.SetRootElementName("MODEL");
        if (preParse)
            factory.RegisterPreParseHandlers();
        else
            factory.RegisterParseHandlers();
        factory.ApplyDefinesToParser();
        parser.ParseText(text.c_str());
    }
    parser.ResetHandlers();
    model.Disconnect();
    // Each input frees what it allocated (the thread's formula recognizers and
    // readers hold on to what the last text made them allocate): libFuzzer
    // reruns an input that left more blocks than it freed and then searches
    // the whole heap for leaks.
    Orvel::Math::CFormulaParse::ReleaseThreadSet();
    Orvel::Skin::CSkinParser::ReleaseThreadReaders();
    return 0;
}

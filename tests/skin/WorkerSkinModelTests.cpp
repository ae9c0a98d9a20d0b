/*
 * Runs a skin model on a worker thread and looks at it from the test's own thread. One test
 * imports the worker's exposed objects into a second skin model as proxies, the other switches the
 * worker on and off. After a change made through a proxy or the worker, the tests read the real
 * object inside InvokeOrFail on the worker's loop, so that two threads don't touch it at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/capture/objects/CaptureObjects.h"
#include "skin/model/ModelServices.h"
#include "skin/model/WorkerSkinModel.h"
#include "tests/datamodel/ThreadTestHelpers.h"
#include "tests/skin/SkinModelTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::DataModel::Objects;
using AppEngine::Testing::Names;
using Orvel::Tests::InvokeOrFail;

// A worker parameter that notes whether the worker thread still ran when it went.
class CWatchedParam : public CCaptureParam
{
public:
    CWatchedParam(System::CMessageLoop& loop, std::atomic<int>& state) : m_loop(loop), m_state(state)
    {
        GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 1.0, "Gain"));
        SetValue(1.0);
    }
    // Writes 2 while the loop still runs and 1 once it has stopped; the 0 set by the test means
    // that no destructor has run.
    ~CWatchedParam() override { m_state = m_loop.IsRunning() ? 2 : 1; }

private:
    System::CMessageLoop& m_loop;
    std::atomic<int>& m_state;
};

TEST(WorkerSkinModel, OnlyRequiredObjectsAreImportedAsProxies)
{
    std::atomic<int> destroyed{0};
    auto* worker = new CWorkerSkinModel();
    ASSERT_TRUE(worker->Start(-1.0f));
    CSkinModel& inner = worker->GetModel();
    inner.SetName("worker");
    auto* gain = new CWatchedParam(worker->GetLoop(), destroyed);
    auto* level = new CCaptureParam();
    ASSERT_TRUE(inner.AddObject("gain", gain, nullptr, 1));
    ASSERT_TRUE(inner.AddObject("level", level, nullptr, 1));
    ASSERT_TRUE(inner.AddObject("hidden", new CCaptureParam(), nullptr, 1));
    inner.AddExposedObject("gain", nullptr);
    inner.AddExposedObject("level", nullptr);

    {
        CSkinModel skin(nullptr, nullptr, nullptr, nullptr);
        // 'level' is exposed but not asked for and 'hidden' is not even exposed, so beside the
        // worker itself just 'worker.gain' arrives. The name has to be in the list before the
        // import reads it.
        skin.GetRequiredObjects()->AddName("worker.gain");
        skin.AddConnection(worker, 1);
        ASSERT_TRUE(ImportSkinModel(skin, inner, skin.GetRequiredObjects()));
        EXPECT_EQ(Names(*skin.GetObjects()), (std::vector<std::string>{"worker", "worker.gain"}));
        EXPECT_NE(Runtime::GetInterfaceAs<ISkinModel>(skin.GetObjects()->GetObject("worker")), nullptr);

        auto* proxy = Runtime::GetInterfaceAs<ICaptureParam>(skin.GetObjects()->GetObject("worker.gain"));
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->GetValue(), 1.0);
        proxy->SetValue(4.0);
        double seen = 0.0;
        InvokeOrFail(worker->GetLoop(), [&] { seen = gain->GetValue(); });
        EXPECT_EQ(seen, 4.0);

        worker->Enable();
        bool enabled = false;
        InvokeOrFail(worker->GetLoop(), [&] { enabled = inner.IsEnabled(); });
        EXPECT_TRUE(enabled);
        EXPECT_EQ(destroyed, 0);
    }
    // The skin's model owned the worker: its thread ended before the objects went.
    EXPECT_EQ(destroyed, 1);
}

TEST(WorkerSkinModel, DisconnectDisablesOnTheWorkerThreadBeforeReturning)
{
    CWorkerSkinModel worker;
    ASSERT_TRUE(worker.Start(-1.0f));
    struct CObserver
    {
        System::CMessageLoop& loop;
        std::atomic<int> onWorker{0};
        std::atomic<int> elsewhere{0};
        void Changed() { (loop.IsTargetThread() ? onWorker : elsewhere)++; }
    } observer{worker.GetLoop()};
    Core::TCommand<CObserver> command(&observer, &CObserver::Changed);
    worker.GetModel().GetEnabledChangedEvent().AddListener(&command);

    worker.Enable();
    worker.Disconnect();
    // Enable gives one change and Disconnect the other. They are counted with no further wait, so
    // Disconnect has to return after the loop has handled both.
    EXPECT_EQ(observer.onWorker, 2);
    EXPECT_EQ(observer.elsewhere, 0);
    bool enabled = true;
    InvokeOrFail(worker.GetLoop(), [&] { enabled = worker.GetModel().IsEnabled(); });
    EXPECT_FALSE(enabled);

    // Without its thread, the worker disables its model on the caller's.
    worker.Enable();
    // An empty call that comes back once the loop has run it, so that the enabling asked for
    // before it is done while the loop still exists.
    InvokeOrFail(worker.GetLoop(), [] {});
    worker.GetLoop().Stop();
    worker.Disconnect();
    EXPECT_FALSE(worker.GetModel().IsEnabled());
    // The command is declared after the worker and destroyed before it, so it has to leave the
    // event first.
    Core::ICommand* listener = &command;
    worker.GetModel().GetEnabledChangedEvent().RemoveListener(listener, false);
}

} // namespace

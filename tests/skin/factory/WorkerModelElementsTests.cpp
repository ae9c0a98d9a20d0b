// The WORKER_MODEL element of a model section.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/common/WaitFor.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using DataModel::Objects::ICaptureParam;
using Orvel::Tests::WaitFor;
using Lines = std::vector<std::string>;

struct CWorkerHost : CModelSectionHost
{
    bool Load(const std::string& worker, const std::string& body)
    {
        // The worker's file has to be written before the host section is loaded, since the element
        // there names it in src.
        folder.Write("worker.xml", worker);
        return LoadUsing("w.level", body);
    }
};

TEST(WorkerModelElement, TheWorkersExposedObjectsAppearUnderItsIdentifier)
{
    CWorkerHost host;
    ASSERT_TRUE(host.Load("<MODEL><PARAM id='level' max='10' default='3' exposed='true'/>"
                          "<PARAM id='hidden' max='10'/></MODEL>",
                          "<WORKER_MODEL id='w' src='worker.xml'/>"));
    EXPECT_EQ(host.Problems(), Lines{});
    // The object's name in the host is the element's id, a dot and the id inside the worker: w and
    // level give w.level.
    auto* level = Runtime::GetInterfaceAs<ICaptureParam>(host.model.GetObjects()->GetObject("w.level"));
    ASSERT_NE(level, nullptr);
    // The worker runs on a thread of its own, so its value may arrive later and is waited for, not
    // compared at once. The write below is checked the same way.
    EXPECT_TRUE(WaitFor([&] { return level->GetValue() == 3.0; }));
    level->SetValue(7.0);
    EXPECT_TRUE(WaitFor([&] { return level->GetValue() == 7.0; })) << "written on the worker's thread";
    // The parameter hidden lacks the exposed attribute, so it stays inside the worker.
    EXPECT_EQ(host.model.GetObjects()->GetObject("w.hidden"), nullptr);
}

TEST(WorkerModelElement, FailuresLeaveNoWorker)
{
    struct SCase
    {
        const char* worker;
        const char* element;
        bool built;
    };
    // The built column is about the host. A missing src fails the host's own load, while a worker
    // file with an unclosed MODEL or a bad formula still lets the host load.
    const SCase cases[] = {
        {"<MODEL><PARAM id='level' exposed='true'/></MODEL>", "<WORKER_MODEL id='w'/>", false},
        {"<MODEL><PARAM id='level' exposed='true'/>", "<WORKER_MODEL id='w' src='worker.xml'/>", true},
        {"<MODEL><PARAM id='level' exposed='true'/><FORMULA_PARAM id='f' formula='(('/></MODEL>",
         "<WORKER_MODEL id='w' src='worker.xml'/>", true},
    };
    for (const SCase& c : cases)
    {
        CWorkerHost host;
        EXPECT_EQ(c.built, host.Load(c.worker, c.element)) << c.worker;
        // A true result of Load is therefore not enough to tell that the worker runs; the problem
        // is found in the log.
        EXPECT_FALSE(host.Problems().empty()) << c.worker;
        // Though level itself is well formed in each worker text, a worker that failed must not
        // leave it behind in the host.
        EXPECT_EQ(host.model.GetObjects()->GetObject("w.level"), nullptr) << c.worker;
    }
}

} // namespace

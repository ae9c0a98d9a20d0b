// The WORKER_MODEL element of a MODEL section: a second model file built into
// a model that runs on a message loop thread of its own, whose exposed objects
// the skin model then sees (as "<id>.<object>") through thread-safe proxies.

#include <memory>
#include <string>

#include "core/objects/MessageLog.h"
#include "skin/SkinParser.h"
#include "skin/factory/LinkElements.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/ModelServices.h"
#include "skin/model/SkinModel.h"
#include "skin/model/WorkerSkinModel.h"

namespace Orvel::AppEngine
{

namespace
{

// Below the skin's own threads: the worker does background work.
constexpr float kWorkerPriority = -1.0f;

// Enables the worker model once the skin model is built.
class CWorkerModelPostBuildCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit CWorkerModelPostBuildCommand(CWorkerSkinModel* worker) : m_worker(worker) {}
    bool Execute() override
    {
        m_worker->Enable();
        return true;
    }

private:
    CWorkerSkinModel* const m_worker;
};

} // namespace

bool CSkinModelFactory::StartWorkerModel(const Core::IConstNamedAttributes& attributes)
{
    const std::unique_ptr<char[]> path(m_parser.GetFileAttribute(attributes, "src"));
    if (!path)
    {
        Log(0, "cannot create worker model, src field is empty");
        return false;
    }
    auto worker = std::make_unique<CWorkerSkinModel>();
    worker->Start(kWorkerPriority);
    CSkinModel& workerModel = worker->GetModel();
    Skin::CSkinParser parser(m_log);
    Core::IMessageLog* previousLog = workerModel.SetMessageLog(m_log);
    {
        CSkinModelFactory nested(m_log, parser, workerModel, nullptr);
        nested.SetEnableModelWhenBuilt(false);
        bool success = nested.PreParse(path.get());

        const char* imported = attributes.GetValue("imported_models");
        if (success && imported != nullptr && imported[0] != '\0')
        {
            for (const std::string& id : SplitIdentifierList(imported))
            {
                ISkinModel* source = GetTypedObject<ISkinModel>(*m_model.GetObjects(), id.c_str(), true);
                success =
                    source != nullptr && ImportSkinModel(workerModel, *source, &nested.GetRequiredObjects());
                if (!success)
                    break;
            }
        }
        if (success)
        {
            // The pre-parse is done: the parse pass alone now, which runs the
            // worker's staged build at the MODEL end.
            success = nested.Parse(path.get(), false);
        }
        if (success)
        {
            if (const char* id = attributes.GetValue("id"))
                workerModel.SetName(id);
            CWorkerSkinModel* kept = worker.release();
            // The skin model owns the worker from here on, whatever follows.
            m_model.AddConnection(kept, 1);
            ImportSkinModel(m_model, kept->GetModel(), m_requiredObjects);
            AddPostBuildCommand(new CWorkerModelPostBuildCommand(kept));
        }
    }
    workerModel.SetMessageLog(previousLog);
    // A worker that failed to build goes now (unique_ptr), its thread first.
    return true;
}

} // namespace Orvel::AppEngine

/*
 * Loads a file into the held object inside one capture and with the liveness parameter at 0, so
 * that listeners can tell the load from an edit.
 */
#include "actions/objects/ObjectFileLoader.h"

#include "core/objects/DynamicObject.h"
#include "datamodel/persistence/ObjectFiles.h"

namespace Orvel::AppEngine::GUIActions
{

bool CObjectFileLoader::LoadFile(const char* path)
{
    if (m_object == nullptr)
        return false;
    auto* gesture = Runtime::GetInterfaceAs<Core::ICapture>(m_object);
    if (gesture != nullptr)
        gesture->Capture();
    DataModel::Objects::ICaptureParam* alive = m_alive;
    // Only a nonzero parameter is lowered and raised again; one already at 0 stays there, on
    // success and on failure alike.
    const bool wasAlive = alive != nullptr && alive->GetValue() != 0.0;
    if (wasAlive)
        alive->SetValue(0.0);
    const bool loaded =
        DataModel::LoadObjectFromFile(*m_object, path, m_applicativeType.c_str(), m_loadContext.c_str());
    if (wasAlive)
        alive->SetValue(1.0);
    if (gesture != nullptr)
        gesture->Release();
    return loaded;
}

} // namespace Orvel::AppEngine::GUIActions

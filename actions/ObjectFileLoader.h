#pragma once

// Loads a model object's file (datamodel/persistence/ObjectFiles.h) as one edit
// gesture of the object, with the skin's "alive" parameter at 0 for the
// duration, so that listeners can tell a load from a user's edit. Used by the
// "LoadObject" action and the skin's object file drop receiver.

#include <string>

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::Runtime
{
class IDynamicObject;
}

namespace Orvel::AppEngine::GUIActions
{

class CObjectFileLoader : public virtual Core::IDisconnect
{
public:
    CObjectFileLoader(std::string applicativeType, std::string loadContext)
        : m_applicativeType(std::move(applicativeType)), m_loadContext(std::move(loadContext))
    {
    }

    // Neither is owned; null forgets.
    void SetObject(Runtime::IDynamicObject* object) { m_object = object; }
    void SetAliveParam(DataModel::Objects::ICaptureParam* alive) { m_alive = alive; }
    Runtime::IDynamicObject* GetObject() const { return m_object; }

    // False without an object, or when the file is refused or does not read.
    // "alive" is put back to 1 and the gesture released in every case.
    bool LoadFile(const char* path);

    void Disconnect() override
    {
        m_object = nullptr;
        m_alive = nullptr;
    }

private:
    const std::string m_applicativeType;
    const std::string m_loadContext;
    Runtime::IDynamicObject* m_object = nullptr;
    DataModel::Objects::ICaptureParam* m_alive = nullptr;
};

} // namespace Orvel::AppEngine::GUIActions

/*
 * Tries out the registry end to end: each listed pair whose factory can release objects is created
 * by its identifiers and destroyed at once, and failed pairs are collected as text.
 */
#include "core/objects/RegistrationCheck.h"

#include "core/objects/ObjectsFactory.h"

namespace Orvel::Runtime
{

std::vector<std::string> FindUncreatableRegistrations(int* checked)
{
    std::vector<std::string> failures;
    int count = 0;
    for (const SObjectFactoryRegistration& pair : CObjectsFactory::GetInstance().ListRegistrations())
    {
        auto* releasing = dynamic_cast<IReleasingObjectFactory*>(pair.factory);
        if (releasing == nullptr)
            continue;
        // Counted before the creation is tried, so `checked` includes the pairs that end up in the
        // failures.
        ++count;
        void* object = CreateRuntimeObject(pair.classId.c_str(), pair.categoryId.c_str());
        if (object == nullptr)
            failures.push_back(pair.classId + "-" + pair.categoryId);
        else
            releasing->DestroyObject(pair.categoryId.c_str(), object);
    }
    if (checked != nullptr)
        *checked = count;
    return failures;
}

} // namespace Orvel::Runtime

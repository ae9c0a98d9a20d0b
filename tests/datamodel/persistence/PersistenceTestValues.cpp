/*
 * Registers the two level values so they can be created by type, and connects a pending value's
 * completion command to its shared loading state.
 */
#include "PersistenceTestValues.h"

#include "core/objects/StaticFactory.h"

#include <cstring>

ORVEL_REGISTER_CLASS(PersistenceTests::CLevelValue, Orvel::DataModel::Objects::IDynamicPropertyValue);
ORVEL_REGISTER_CLASS(PersistenceTests::COtherLevelValue, Orvel::DataModel::Objects::IDynamicPropertyValue);

namespace PersistenceTests
{

const char* CLevelValue::GetTypeId() const
{
    return Orvel::Runtime::TypeIdOf<CLevelValue>();
}

const char* COtherLevelValue::GetTypeId() const
{
    // Without this override the class would report the id of CLevelValue, and Equals, which
    // compares the ids, could not tell the two apart.
    return Orvel::Runtime::TypeIdOf<COtherLevelValue>();
}

namespace
{

class CRegistration : public Orvel::Core::IDestroy
{
public:
    CRegistration(std::shared_ptr<CLoadState> state,
                  Orvel::Core::TIArgCommand<Orvel::DataModel::Objects::IDynamicPropertyValue*>* command)
        : m_state(std::move(state)), m_command(command)
    {
        m_state->Register(command);
    }
    // Destroying the registration is what cancels it. Cancel clears the slot only if it still
    // holds this command, so a later registration survives.
    ~CRegistration() override { m_state->Cancel(m_command); }

private:
    std::shared_ptr<CLoadState> m_state;
    Orvel::Core::TIArgCommand<Orvel::DataModel::Objects::IDynamicPropertyValue*>* m_command;
};

} // namespace

void* CPendingLevelValue::GetInterface(const char* interfaceId)
{
    if (interfaceId != nullptr &&
        std::strcmp(interfaceId, Orvel::Runtime::TypeIdOf<Orvel::DataModel::IPendingPropertyValueLoad>()) ==
            0)
        return static_cast<Orvel::DataModel::IPendingPropertyValueLoad*>(this);
    return nullptr;
}

Orvel::Core::IDestroy* CPendingLevelValue::RegisterCompletion(
    Orvel::Core::TIArgCommand<Orvel::DataModel::Objects::IDynamicPropertyValue*>* command)
{
    // The caller owns the result, which shares the state and so may outlive this value.
    return new CRegistration(m_state, command);
}

} // namespace PersistenceTests

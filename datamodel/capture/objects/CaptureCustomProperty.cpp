#include "datamodel/capture/objects/CaptureCustomProperty.h"

namespace Orvel::DataModel::Objects
{

CCaptureCustomProperty::CCaptureCustomProperty(ICustomPropertyInitFactory* initFactory) : m_initFactory(initFactory)
{
}

CCaptureCustomProperty::~CCaptureCustomProperty()
{
    delete m_init;
}

void CCaptureCustomProperty::SetValueFromText(const char* /*text*/) {}

void CCaptureCustomProperty::ApplyValue(const IDynamicPropertyValue& value)
{
    if (m_initFactory != nullptr && m_init == nullptr)
    {
        m_init = m_initFactory->CreateInit();
        if (m_init != nullptr)
            m_init->Connect(GetInfo());
    }
    if (m_init == nullptr)
    {
        GetValueHolder().SetValue(value);
        return;
    }
    IDynamicPropertyValue* copy = value.Clone();
    m_init->Execute(copy);
    GetValueHolder().SetOwnedValue(copy, true);
}

} // namespace Orvel::DataModel::Objects

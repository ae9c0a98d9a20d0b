/*
 * Presents a math constant as a parameter: the text is built from GetValue, which asks the held
 * constant, so the two agree.
 */
#include "datamodel/capture/objects/ConstantToCaptureParamAdapter.h"

#include "datamodel/capture/objects/CaptureObject.h"
#include "math/functions/Constant.h"

namespace Orvel::DataModel::Objects
{

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(const Math::IConstant* constant, bool owned)
    : m_constant(constant, owned)
{
    // GetValue and GetConstant dereference the holder unchecked, so it must not stay empty; true
    // hands it the new constant.
    if (constant == nullptr)
        m_constant.Set(new Math::CConstant(0.0), true);
}

// The events go first, then the constant, then the description.
CConstantToCaptureParamAdapter::~CConstantToCaptureParamAdapter() = default;

double CConstantToCaptureParamAdapter::GetValue() const
{
    return m_constant.GetObject()->GetValue();
}

const char* CConstantToCaptureParamAdapter::GetValueText() const
{
    return Detail::MakeParamValueText(m_info, GetValue());
}

} // namespace Orvel::DataModel::Objects

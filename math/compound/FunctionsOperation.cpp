/*
 * Instantiates the left-fold curve operation for four library functions and registers each result
 * as a curve. The header declares the same four instantiations extern, so the two lists must stay
 * in step. Another operation also needs its own type info there.
 */
#include "math/compound/FunctionsOperation.h"

#include "core/objects/StaticFactory.h"

namespace Orvel::Math
{

template class TFunctionsOperation<&FunctionsLibrary::Sum>;
template class TFunctionsOperation<&FunctionsLibrary::Difference>;
template class TFunctionsOperation<&FunctionsLibrary::Product>;
template class TFunctionsOperation<&FunctionsLibrary::Division>;

} // namespace Orvel::Math

// Each function argument makes a separate class, hence one registration apiece.
ORVEL_REGISTER_CLASS(Orvel::Math::TFunctionsOperation<&Orvel::Math::FunctionsLibrary::Sum>,
                     Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::TFunctionsOperation<&Orvel::Math::FunctionsLibrary::Difference>,
                     Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::TFunctionsOperation<&Orvel::Math::FunctionsLibrary::Product>,
                     Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::TFunctionsOperation<&Orvel::Math::FunctionsLibrary::Division>,
                     Orvel::Math::IFunction);

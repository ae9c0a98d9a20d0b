#pragma once

// What the link and selector elements of a MODEL section share: the readers
// of a multi-link's "mux_function" and the split of an identifier list.

#include <string>
#include <vector>

#include "core/NamedAttributes.h"
#include "datamodel/capture/links/MultipleCaptureObjectLink.h"
#include "math/FunctionsAggregate.h"

namespace Orvel::AppEngine
{

// The reduction of a parameter multi-link, never null: "max", "min", "mean",
// "-max", "-min", "-mean", "<", "<=", ">", ">=", "=" (case counts); absent or
// any other text gives "mean".
DataModel::Objects::MuxFunction GetParamMuxFunction(const Core::IConstNamedAttributes& attributes);

// A new, empty operation over curves for a curve multi-link (owned by the
// caller): "+" sum, "-" difference, "/" quotient, "*" product; absent or any
// other text gives null.
Math::TNFunctionsAggregate<Math::IFunction>*
CreateCurveMuxFunction(const Core::IConstNamedAttributes& attributes);

// The ';'-separated entries of an identifier list, untrimmed: adjacent
// separators and a separator at the end give empty entries. Null or "" gives none.
std::vector<std::string> SplitIdentifierList(const char* identifiers);

} // namespace Orvel::AppEngine

#pragma once

// A check for test programs that every class registered in the process can be
// created: it guards against registrations that did not make it into the link.

#include <string>
#include <vector>

namespace Orvel::Runtime
{

// Creates one object of every pair registered so far through the registry and
// releases it through its factory. Returns the pairs ("classId-categoryId") whose
// creation gave null. Pairs whose factory cannot release what it makes (factories
// registered at run time by their owners) are not created; `checked` receives the
// number of pairs that were.
std::vector<std::string> FindUncreatableRegistrations(int* checked = nullptr);

} // namespace Orvel::Runtime

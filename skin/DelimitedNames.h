#pragma once

#include <string>

namespace Orvel::Core
{
class IConstNamedAttributes;
}

namespace Orvel::Skin
{

// Replaces each name written between two delimiters ("$name$") by its value in
// `values`, in one left-to-right pass: the delimiter that closes a candidate
// opens the next one, a candidate without a value stays as written (there is
// no escape), and inserted values are not scanned again. With a = 1 and b = 2,
// "$a$b$" and "$a$$b$" give "12", "$$a$" gives "$1", "5$" and "$zz$" stay.
// Answers whether anything was replaced; the text is unchanged otherwise.
bool ExpandDelimitedNames(const Core::IConstNamedAttributes& values, std::string& text, char delimiter);

} // namespace Orvel::Skin

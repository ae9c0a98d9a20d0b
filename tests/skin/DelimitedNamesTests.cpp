/*
 * Checks that names between delimiters are replaced by their values and that the result tells
 * whether anything was replaced.
 */
#include "skin/DelimitedNames.h"

#include <gtest/gtest.h>

#include "core/objects/NamedAttributes.h"

namespace
{

using Orvel::Core::CNamedAttributes;
using Orvel::Skin::ExpandDelimitedNames;

TEST(DelimitedNamesTest, ReplacesNamesBetweenDelimitersInOnePass)
{
    CNamedAttributes values;
    values.SetValue("a", "1");
    values.SetValue("b", "2");
    values.SetValue("loop", "$a$");

    struct SCase
    {
        const char* text;
        const char* expected;
        bool replaced;
    };
    // A closing delimiter can also open the next name, so "$a$b$" gives "12" and not "1b$".
    // Inserted text is not scanned again: "$loop$" ends as "$a$".
    const SCase cases[] = {
        {"$a$", "1", true},      {"x$a$y", "x1y", true}, {"$a$$b$", "12", true},
        {"$a$b$", "12", true},   {"$$a$", "$1", true},   {"$zz$", "$zz$", false},
        {"5$", "5$", false},     {"$a$b", "1b", true},   {"no refs", "no refs", false},
        {"$loop$", "$a$", true}, {"", "", false},        {"$a$-$zz$-$b$", "1-$zz$-2", true},
    };
    for (const SCase& test : cases)
    {
        std::string text = test.text;
        EXPECT_EQ(ExpandDelimitedNames(values, text, '$'), test.replaced) << test.text;
        EXPECT_EQ(text, test.expected) << test.text;
    }
}

} // namespace

// UTF-16 texts exchanged with hosted plug-ins through fixed buffers.

#include "hosting/common/HostedText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Orvel::Audio::Hosting;

TEST(HostedUTF16Text, PluginBuffersReadAsUTF8WithinTheirSize)
{
    struct Case
    {
        std::u16string buffer;
        std::size_t units;
        std::string expected;
    } cases[] = {
        {u"Gain", 128, "Gain"},
        {u"dB\u00B5", 128, "dB\xC2\xB5"},
        {std::u16string(u"A\xD83D\xDE00" u"B"), 128, "A\xF0\x9F\x98\x80" "B"}, // a surrogate pair
        {std::u16string(u"A\xD83D" u"B"), 128, "A\xEF\xBF\xBD" "B"},           // lone high surrogate
        {std::u16string(u"\xDE00"), 128, "\xEF\xBF\xBD"},                        // lone low surrogate
        {u"unterminated", 5, "unter"},                                           // ends at the buffer's end
        {std::u16string(u"A\xD83D\xDE00"), 2, "A\xEF\xBF\xBD"},                  // a pair cut by the size
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadHostedUTF16Buffer(c.buffer.c_str(), c.units), c.expected) << c.expected;
    EXPECT_EQ(ReadHostedUTF16Buffer(nullptr, 10), "");
}

TEST(HostedUTF16Text, TextsForPluginsStayTerminatedAndWholeInTheirBuffer)
{
    struct Case
    {
        const char* text;
        std::size_t units;
        std::u16string expected;
    } cases[] = {
        {"50 %", 128, u"50 %"},
        {"\xF0\x9F\x98\x80x", 128, u"\xD83D\xDE00x"},
        {"abcdef", 4, u"abc"},             // cut, still terminated
        {"a\xF0\x9F\x98\x80", 3, u"a"},    // a pair that does not fit whole is left out
        {"a\xFF" "b", 128, u"a\xFFFD" "b"}, // invalid UTF-8
        {nullptr, 8, u""},
    };
    for (const Case& c : cases)
    {
        char16_t buffer[128];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        WriteHostedUTF16Buffer(c.text, buffer, c.units);
        EXPECT_EQ(std::u16string(buffer), c.expected) << (c.text != nullptr ? c.text : "(null)");
    }
}

} // namespace

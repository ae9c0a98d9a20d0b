#include "core/objects/MessageLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
using Orvel::CoreUtilities::CMemMessageLog;

std::vector<std::string> Texts(const CMemMessageLog& log)
{
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetCount(); ++i)
        texts.emplace_back(log.GetText(i));
    return texts;
}

TEST(MemMessageLogTest, KeepsEveryMessageInArrivalOrderWhateverItsDetail)
{
    CMemMessageLog log;
    Orvel::Core::IMessageLog& sink = log;
    sink.LogMessage(0, "e1", 0);
    sink.LogMessage(1, "w1", 5);
    sink.LogMessage(0, "e2", INT_MAX);
    sink.LogMessage(2, "i1", -1);
    sink.LogMessage(1, nullptr, 0);

    EXPECT_EQ(log.GetCount(), 5);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"e1", "w1", "e2", "i1", ""}));
    EXPECT_EQ(log.GetLevelCount(0), 2);
    EXPECT_EQ(log.GetLevelCount(1), 2);
    EXPECT_EQ(log.GetLevelCount(2), 1);
    EXPECT_EQ(log.GetLevelCount(3), 0);
    EXPECT_EQ(log.GetLevel(3), 2);
}

TEST(MemMessageLogTest, RemoveLevelKeepsTheOthersInOrderAndClearEmpties)
{
    CMemMessageLog log;
    const struct
    {
        int level;
        const char* text;
    } messages[] = {{1, "w1"}, {0, "e1"}, {1, "w2"}, {2, "i1"}, {0, "e2"}, {1, "w3"}};
    for (const auto& message : messages)
        log.LogMessage(message.level, message.text, 0);

    log.RemoveLevel(1);
    EXPECT_EQ(log.GetLevelCount(1), 0);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"e1", "i1", "e2"}));
    log.RemoveLevel(7); // no such messages
    EXPECT_EQ(log.GetCount(), 3);

    log.Clear();
    EXPECT_EQ(log.GetCount(), 0);
    EXPECT_EQ(log.GetLevelCount(0), 0);
}

} // namespace

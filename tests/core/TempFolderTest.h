#pragma once

// A fixture with a fresh folder per test under the test temp dir, named after
// the suite, the test and the process, so that parallel runs never share one;
// removed afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Orvel::Tests
{

class TempFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_root =
            std::filesystem::path(testing::TempDir()) / (std::string("orvel_") + info->test_suite_name() +
                                                         "_" + info->name() + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }

    void TearDown() override { std::filesystem::remove_all(m_root); }

    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_root;
};

} // namespace Orvel::Tests

// The test programs' main: GoogleTest's own, except that a run whose every test
// skipped (no X server, no JACK server) exits with ORVEL_TEST_ALL_SKIPPED, which
// CTest reports as skipped rather than passed. A run with a failure still fails.

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (result == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return ORVEL_TEST_ALL_SKIPPED;
    return result;
}

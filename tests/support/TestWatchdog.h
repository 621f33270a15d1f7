// Ends the test program when one test (or a suite's set-up or tear-down)
// runs past a time limit, naming it and printing the stack of every thread:
// a wait that a fault keeps from ending then costs minutes, not the suite's
// whole time limit in CTest, and shows where it waits. The limit is far
// above the longest test on a busy machine under a sanitizer;
// TABWRIGHT_TEST_TIME_LIMIT sets it in seconds (0: none, for a debugger).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class TestWatchdog : public ::testing::EmptyTestEventListener
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::seconds kDefaultLimit{300};
    // The limit TABWRIGHT_TEST_TIME_LIMIT names, else the default; none for 0.
    static std::optional<std::chrono::seconds> limitFromEnvironment();

    // The test that runs must end within `limit` too, where that is sooner:
    // a test of a few small literal inputs, which ends in milliseconds,
    // then fails within seconds when a fault makes it loop for ever. Does
    // nothing where no watchdog runs (TABWRIGHT_TEST_TIME_LIMIT=0).
    static void limitThisTest(std::chrono::seconds limit);

    explicit TestWatchdog(std::chrono::seconds limit);
    ~TestWatchdog() override;
    TestWatchdog(const TestWatchdog &) = delete;
    TestWatchdog &operator=(const TestWatchdog &) = delete;

private:
    void OnTestSuiteStart(const ::testing::TestSuite &suite) override;
    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;
    void OnTestSuiteEnd(const ::testing::TestSuite &suite) override;

    // From now on `what` runs, and must end within the limit.
    void watch(std::string what);
    void stopWatching();
    void shortenTo(std::chrono::seconds limit);
    void run();
    [[noreturn]] void endProgram() const;

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_running;
    Clock::time_point m_started;
    std::chrono::seconds m_runningLimit{0};
    std::optional<Clock::time_point> m_deadline;
    bool m_ending = false;
    std::thread m_thread;
};

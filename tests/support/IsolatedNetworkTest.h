/*
 * Turns the state of the network into a test result through two macros that share one pattern: a
 * check returns a string, and an empty string means no problem. The fixture applies the first
 * macro before each test body, while a test invokes the second around its own work.
 */
#pragma once

#include "testkit/EmptyNetwork.h"
#include "testkit/IsolatedNetwork.h"

#include <gtest/gtest.h>

#include <string>

// Base of every test that sends a datagram: fails at once outside the isolated namespace.
class IsolatedNetworkTest : public ::testing::Test
{
protected:
    void SetUp() override;
};

// FAIL returns from the enclosing function, so this fits only functions returning void, and in a
// helper it ends the helper, not the test. Used in SetUp, its fatal failure makes GoogleTest skip
// the test body.
#define REQUIRE_ISOLATED_NETWORK()                                                                 \
    do                                                                                             \
    {                                                                                              \
        const std::string problem_ = isolated::Problem();                                          \
        if (!problem_.empty())                                                                     \
            FAIL() << problem_;                                                                    \
    } while (0)

// Runs `work` in an empty network (see RunInEmptyNetwork); skips the test where there is none.
#define RUN_IN_EMPTY_NETWORK(work)                                                                 \
    do                                                                                             \
    {                                                                                              \
        const std::string problem_ = RunInEmptyNetwork(work);                                      \
        if (problem_ == NO_EMPTY_NETWORK_HERE)                                                     \
            GTEST_SKIP() << problem_;                                                              \
        ASSERT_EQ(problem_, "");                                                                   \
    } while (0)

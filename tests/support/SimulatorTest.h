#pragma once

#include "support/IsolatedNetworkTest.h"
#include "testkit/Simulator.h"

#include <string>
#include <vector>

// Base of the end-to-end tests that need one simulator: fails outside the isolated network,
// and shows the simulator's side of the story when a test fails.
class SimulatorTest : public IsolatedNetworkTest
{
protected:
    void TearDown() override;

    // Use as ASSERT_TRUE(StartSimulator({...})); the reason of a failure is reported here.
    bool StartSimulator(const std::vector<std::string>& arguments);

    CSimulator m_Sim;
};

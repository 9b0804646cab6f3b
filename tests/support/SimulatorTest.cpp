/*
 * Prints the simulator's diagnostics after a failed test and turns a failed start into a test
 * failure.
 */
#include "support/SimulatorTest.h"

#include <iostream>

void SimulatorTest::TearDown()
{
    if (HasFailure() && m_Sim.Process().Pid() > 0)
        std::cerr << "--- simulator ---\n" << m_Sim.Diagnostics();
    IsolatedNetworkTest::TearDown();
}

bool SimulatorTest::StartSimulator(const std::vector<std::string>& arguments)
{
    if (m_Sim.Start(arguments))
        return true;
    // ADD_FAILURE does not return, so the caller still gets false and can stop.
    ADD_FAILURE() << m_Sim.Error();
    return false;
}

/*
 * Ends a test before its body runs when the isolation check reports a problem.
 */
#include "support/IsolatedNetworkTest.h"

void IsolatedNetworkTest::SetUp()
{
    REQUIRE_ISOLATED_NETWORK();
}

/*
 * Never calls the work and returns a fixed text, by which callers know to skip.
 */
#include "testkit/EmptyNetwork.h"

std::string RunInEmptyNetwork(const std::function<void()>&)
{
    return NO_EMPTY_NETWORK_HERE;
}

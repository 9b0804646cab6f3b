/*
 * Runs the work on a short-lived thread that first moves into a new network namespace, since
 * unshare changes only the calling thread; an empty text means the work ran.
 */
#include "testkit/EmptyNetwork.h"

#include <sched.h>

#include <cerrno>
#include <cstring>
#include <thread>

std::string RunInEmptyNetwork(const std::function<void()>& work)
{
    std::string problem;
    std::thread worker(
        [&]
        {
            if (::unshare(CLONE_NEWNET) != 0)
            {
                problem =
                    std::string("cannot make an empty network namespace: ") + std::strerror(errno);
                return;
            }
            work();
        });
    worker.join();
    return problem;
}

#include "CoreCycle.h"

#include "search/ParvexState.h"

#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::shared_ptr<CRecordingWindow> OneCoreCycle(std::uint16_t port, std::size_t count)
{
    auto window = std::make_shared<CRecordingWindow>();
    auto state = CParvexState::Create(window, {}, port);
    state->Session().OnSearchButtonClicked();
    std::size_t listed = 0;
    auto changed = Clock::now();
    for (const auto deadline = changed + 120s; Clock::now() < deadline;)
    {
        std::this_thread::sleep_for(10ms);
        const std::size_t now = state->DeviceList().Size();
        if (now != listed)
        {
            listed = now;
            changed = Clock::now();
        }
        if (listed >= count || (listed > 0 && Clock::now() - changed > BURST_QUIET))
            break;
    }
    state->Session().OnSearchButtonClicked();
    state->Workers().WaitForAll(120s);
    state->Close();
    return window;
}

/*
 * Polls a growing file by reading it afresh from the start each time, so no position is kept
 * between calls. Lines() does the splitting and parsing, and both waits repeat it until they are
 * satisfied or their deadline passes.
 */
#include "testkit/JsonLinesLog.h"

#include "testkit/Process.h"

#include <thread>

namespace
{
constexpr auto POLL_PERIOD = std::chrono::milliseconds(5);
}

std::vector<nlohmann::json> CJsonLinesLog::Lines() const
{
    const std::string content = ReadTextFile(m_strPath);
    std::vector<nlohmann::json> lines;
    // `start` moves only past a newline, so with "{}\n[1" in the file only "{}" is parsed and "[1"
    // is left out.
    std::size_t start = 0;
    for (std::size_t end = content.find('\n'); end != std::string::npos;
         start = end + 1, end = content.find('\n', start))
        lines.push_back(nlohmann::json::parse(content.begin() + static_cast<std::ptrdiff_t>(start),
                                              content.begin() + static_cast<std::ptrdiff_t>(end),
                                              nullptr, false));
    return lines;
}

std::vector<nlohmann::json> CJsonLinesLog::WaitForLines(std::size_t count,
                                                        std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        std::vector<nlohmann::json> lines = Lines();
        // The deadline is checked after a read, so even a zero timeout looks at the file once.
        if (lines.size() >= count || std::chrono::steady_clock::now() >= deadline)
            return lines;
        std::this_thread::sleep_for(POLL_PERIOD);
    }
}

std::optional<nlohmann::json> CJsonLinesLog::WaitFor(const Match& match,
                                                     std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        // Discarded lines are skipped, so `match` is handed parsed values only.
        for (const nlohmann::json& line : Lines())
            if (!line.is_discarded() && match(line))
                return line;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(POLL_PERIOD);
    }
}

#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reads a JSON-lines file that another process is still writing, such as the simulator's log.
// Only whole lines count: a line still being written is left for the next read.
class CJsonLinesLog
{
public:
    using Match = std::function<bool(const nlohmann::json&)>;

    explicit CJsonLinesLog(std::string path = {}) : m_strPath(std::move(path)) {}
    void SetPath(std::string path) { m_strPath = std::move(path); }
    const std::string& Path() const { return m_strPath; }

    // Every whole line so far, in order. A line that is not JSON comes back as a discarded
    // value (is_discarded()), so a test can insist that every line parses.
    std::vector<nlohmann::json> Lines() const;

    // Waits until at least `count` whole lines stand in the file; returns the lines read last,
    // which are fewer than `count` when the time ran out.
    std::vector<nlohmann::json> WaitForLines(std::size_t count,
                                             std::chrono::milliseconds timeout) const;

    // The first line that `match` accepts, waiting up to `timeout` for it to be written.
    std::optional<nlohmann::json> WaitFor(const Match& match,
                                          std::chrono::milliseconds timeout) const;

private:
    std::string m_strPath;
};

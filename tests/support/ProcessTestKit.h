#pragma once

// Small helpers for tests that start real programs (their folder is a CTempDir): scripts that
// record how they were started, environment variables set for one test, and a look at the
// zombies this process leaves behind.

#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kit
{
inline void WriteFile(const std::string& path, const std::string& text, bool executable = false)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

// A program that writes each argument it got, each followed by a zero byte, into `record`
// (all at once, so a reader never sees half of it), then exits.
inline void WriteRecorder(const std::string& path, const std::string& record)
{
    WriteFile(path,
              "#!/bin/sh\n"
              "for a; do printf '%s' \"$a\"; printf '\\000'; done > '" +
                  record + ".part'\n" + "/bin/mv '" + record + ".part' '" + record + "'\n",
              true);
}

inline std::optional<std::string> ReadWhole(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// What a recorder wrote, once it has written it; nothing when it never ran within `limit`.
inline std::optional<std::vector<std::string>>
WaitForRecord(const std::string& record,
              std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        if (const auto text = ReadWhole(record))
        {
            std::vector<std::string> arguments;
            std::size_t start = 0;
            for (std::size_t zero; (zero = text->find('\0', start)) != std::string::npos;
                 start = zero + 1)
                arguments.push_back(text->substr(start, zero - start));
            return arguments;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Sets or clears environment variables for one test and puts the old values back after it.
class CEnvironment
{
public:
    CEnvironment() = default;
    ~CEnvironment()
    {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
        {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value)
    {
        Save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        Save(name);
        ::unsetenv(name.c_str());
    }

private:
    void Save(const std::string& name)
    {
        const char* old = std::getenv(name.c_str());
        m_Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

// A desktop of the test's own in its temporary folder: programs found in its bin, desktop
// entries read from its data folders only.
class CPrivateDesktop
{
public:
    CPrivateDesktop(const std::string& dataHome, const std::vector<std::string>& dataDirs)
    {
        m_Environment.Set("PATH", m_Root.File("bin"));
        m_Environment.Set("XDG_DATA_HOME", m_Root.File(dataHome));
        std::string dirs;
        for (const auto& folder : dataDirs)
            dirs += (dirs.empty() ? "" : ":") + m_Root.File(folder);
        m_Environment.Set("XDG_DATA_DIRS", dirs);
    }

    // A desktop entry `name` in `folder`/applications whose program line is `exec`.
    void Entry(const std::string& folder, const std::string& name, const std::string& exec)
    {
        WriteFile(m_Root.File(folder + "/applications/" + name),
                  "[Desktop Entry]\nType=Application\nName=Web\nExec=" + exec + "\n");
    }

    CTempDir m_Root;
    CEnvironment m_Environment;
};

// The state letter of process `pid` ('Z' for a zombie), or 0 when it is gone.
inline char ProcessState(int pid)
{
    const auto stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return 0;
    const std::size_t close = stat->rfind(')');
    return close != std::string::npos && close + 2 < stat->size() ? (*stat)[close + 2] : 0;
}

// Children of this process that have ended and not been collected.
inline std::vector<int> ZombieChildren()
{
    std::vector<int> zombies;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return zombies;
    while (const dirent* entry = ::readdir(proc))
    {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const auto stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat ? stat->rfind(')') : std::string::npos;
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat->substr(close + 2));
        char state = 0;
        int parent = 0;
        fields >> state >> parent;
        if (state == 'Z' && parent == ::getpid())
            zombies.push_back(pid);
    }
    ::closedir(proc);
    return zombies;
}

// Polls `condition` until it holds or `limit` has passed; the last answer.
template <typename Condition>
bool Eventually(Condition condition,
                std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
} // namespace kit

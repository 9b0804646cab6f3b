#pragma once

// Pieces the Windows tests share: the recorder program that stands in for a browser, and a
// private HKEY_CLASSES_ROOT for the test program, so that tests can register commands for http
// addresses without touching the system's own registration.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace winkit
{
using namespace std::chrono_literals;

inline std::string ProgramFolder()
{
    std::string path(MAX_PATH, '\0');
    path.resize(::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of("\\/"));
}

// Built beside the test programs.
inline std::string RecorderPath()
{
    return ProgramFolder() + "\\parvex_test_recorder.exe";
}

inline std::string UniqueName(std::string_view stem)
{
    static std::atomic<unsigned> count{0};
    return std::string(stem) + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(count++);
}

// How the recorder was started.
struct Record
{
    int show = -1;
    std::string line;              // its whole command line
    std::vector<std::string> args; // as its C runtime split them, its own name left out

    // The command line after the program's name and the blanks that follow it.
    std::string Tail() const
    {
        std::size_t at = 0;
        if (!line.empty() && line.front() == '"')
            at = line.find('"', 1) == std::string::npos ? line.size() : line.find('"', 1) + 1;
        else
            at = std::min(line.find_first_of(" \t"), line.size());
        return line.substr(std::min(line.find_first_not_of(" \t", at), line.size()));
    }
};

// A record file of the test's own, named to the recorder through its environment, which the
// programs that the shell starts inherit.
class CRecordFile
{
public:
    CRecordFile()
        : m_strPath((std::filesystem::temp_directory_path() / UniqueName("parvex-record")).string())
    {
        ::SetEnvironmentVariableA("PARVEX_RECORD_FILE", m_strPath.c_str());
    }
    ~CRecordFile()
    {
        ::SetEnvironmentVariableA("PARVEX_RECORD_FILE", nullptr);
        std::error_code ignored;
        std::filesystem::remove(m_strPath, ignored);
    }
    CRecordFile(const CRecordFile&) = delete;
    CRecordFile& operator=(const CRecordFile&) = delete;

    // The record once the recorder has written it; nothing when it did not run in time.
    std::optional<Record> WaitForRecord(std::chrono::milliseconds timeout = 10s) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            // The recorder moves a whole record into place, but wine's move keeps the file
            // open a moment after its new name appears: until then it cannot be read.
            if (std::optional<Record> record = ReadRecord())
                return record;
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
    }

private:
    // The record, when the file can be read and holds one (every record names its show command).
    std::optional<Record> ReadRecord() const
    {
        std::ifstream file(m_strPath, std::ios::binary);
        if (!file)
            return std::nullopt;
        Record record;
        bool named = false;
        std::string text;
        while (std::getline(file, text))
        {
            if (text.rfind("show ", 0) == 0)
            {
                record.show = std::stoi(text.substr(5));
                named = true;
            }
            else if (text.rfind("line ", 0) == 0)
            {
                record.line = text.substr(5);
            }
            else if (text.rfind("arg ", 0) == 0)
            {
                record.args.push_back(text.substr(4));
            }
        }
        if (!named)
            return std::nullopt;
        return record;
    }

    std::string m_strPath;
};

// For this test program only, HKEY_CLASSES_ROOT is an empty volatile key of the current user's
// while this lives; the system's registrations stay as they are, and a key left behind by a
// crash is gone with the registry session.
class CClassesRootOverride
{
public:
    CClassesRootOverride() : m_strName("Software\\ParvexTests\\" + UniqueName("Classes"))
    {
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, m_strName.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &m_hRoot, nullptr) != ERROR_SUCCESS)
            m_hRoot = nullptr;
        m_bActive = m_hRoot && ::RegOverridePredefKey(HKEY_CLASSES_ROOT, m_hRoot) == ERROR_SUCCESS;
    }
    ~CClassesRootOverride()
    {
        if (m_bActive)
            ::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (m_hRoot)
            ::RegCloseKey(m_hRoot);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, m_strName.c_str());
    }
    CClassesRootOverride(const CClassesRootOverride&) = delete;
    CClassesRootOverride& operator=(const CClassesRootOverride&) = delete;

    bool Active() const { return m_bActive; }

    // Creates `subkey` and gives its value `name` (nullptr: the default value) these bytes.
    bool SetValue(const char* subkey, const char* name, DWORD type, std::string_view bytes)
    {
        HKEY key = nullptr;
        if (::RegCreateKeyExA(m_hRoot, subkey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const LONG set =
            ::RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size()));
        ::RegCloseKey(key);
        return set == ERROR_SUCCESS;
    }

    bool CreateKey(const char* subkey)
    {
        HKEY key = nullptr;
        if (::RegCreateKeyExA(m_hRoot, subkey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(key);
        return true;
    }

    // The http command as a zero-terminated string value, the way browsers register it.
    bool SetHttpCommand(const std::string& command)
    {
        return SetValue("http\\shell\\open\\command", nullptr, REG_SZ,
                        std::string_view(command.c_str(), command.size() + 1));
    }

private:
    std::string m_strName;
    HKEY m_hRoot = nullptr;
    bool m_bActive = false;
};
} // namespace winkit

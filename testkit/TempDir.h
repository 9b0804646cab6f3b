#pragma once

#include <string>

// A fresh directory for one test's files, removed with everything in it at the end unless
// Keep() was called or PARVEX_KEEP_TEST_FILES is set in the environment.
class CTempDir
{
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::string File(const std::string& name) const { return m_strPath + "/" + name; }

    // Writes `content` into the file `name` here and returns its path ("" when it failed).
    std::string Write(const std::string& name, const std::string& content) const;
    void Keep() { m_bKeep = true; }

private:
    std::string m_strPath;
    bool m_bKeep = false;
};

// Stands in for a browser, or any program the shell starts, in the Windows tests: it writes how
// it was started to the file that PARVEX_RECORD_FILE names, and ends. Lines: "show N" (the show
// command it was given, -1 for none), "line TEXT" (its whole command line), then "arg TEXT" for
// each argument after the program's own name. With PARVEX_RECORD_APPEND set, each start adds
// its lines to the file instead, for a program started several times (netsh by the installer).

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void WriteRecord(std::FILE* file, int show, int argc, char** argv)
{
    std::fprintf(file, "show %d\nline %s\n", show, ::GetCommandLineA());
    for (int index = 1; index < argc; ++index)
        std::fprintf(file, "arg %s\n", argv[index]);
}
} // namespace

int main(int argc, char** argv)
{
    const char* record = std::getenv("PARVEX_RECORD_FILE");
    if (!record || !*record)
        return 2;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;

    const char* append = std::getenv("PARVEX_RECORD_APPEND");
    if (append && *append)
    {
        std::FILE* file = std::fopen(record, "ab");
        if (!file)
            return 3;
        WriteRecord(file, show, argc, argv);
        return std::fclose(file) == 0 ? 0 : 4;
    }
    // Written aside and moved into place, so that a test never reads half a record.
    const std::string aside = std::string(record) + ".part";
    std::FILE* file = std::fopen(aside.c_str(), "wb");
    if (!file)
        return 3;
    WriteRecord(file, show, argc, argv);
    std::fclose(file);
    return ::MoveFileExA(aside.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}

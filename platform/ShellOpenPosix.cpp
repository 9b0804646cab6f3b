#include "platform/ShellOpen.h"

#include "platform/ShellOpenProcess.h"

namespace platform
{
bool ShellOpen(const ShellRequest& request)
{
    if (request.file.empty())
        return false;
    const bool startProgram = request.verb.empty() || !request.parameters.empty();
    if (startProgram)
    {
        // The parameter text stays one argument: a shell would split it, or worse, expand it.
        if (request.parameters.empty())
            return process::StartDetached({request.file});
        return process::StartDetached({request.file, request.parameters});
    }
    if (request.verb != "open")
        return false; // xdg-open knows no other verb
    return process::StartDetached({"xdg-open", request.file});
}
} // namespace platform

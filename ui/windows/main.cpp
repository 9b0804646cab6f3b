#include "ui/windows/ParvexApp.h"

// The one application object, constructed before the program starts.
CParvexApp theApp;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return theApp.Run();
}

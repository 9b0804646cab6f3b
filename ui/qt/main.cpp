#include "ui/qt/ParvexApp.h"

// The one application object, constructed before the program starts.
CParvexApp theApp;

int main(int argc, char** argv)
{
    return theApp.Run(argc, argv);
}

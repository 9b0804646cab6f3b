#include "UiTestRegistry.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <cstdio>
#include <cstring>

std::vector<uitest::Factory>& uitest::Registry()
{
    static std::vector<Factory> factories;
    return factories;
}

// Runs every registered test class, or only the one named first on the command line:
//   parvex_ui_tests [ClassName [Qt Test options and functions]]
// or prints the registered class names, one a line, for the build to make one ctest entry each:
//   parvex_ui_tests --list-classes
int main(int argc, char** argv)
{
    // Window tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: fractional scale factors pass through.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());

    if (argc == 2 && std::strcmp(argv[1], "--list-classes") == 0)
    {
        for (const uitest::Factory& factory : uitest::Registry())
            std::printf("%s\n", factory()->metaObject()->className());
        return 0;
    }

    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    std::vector<char*> arguments{argv[0]};
    for (int i = only ? 2 : 1; i < argc; ++i)
        arguments.push_back(argv[i]);

    int failed = 0;
    int ran = 0;
    for (const uitest::Factory& factory : uitest::Registry())
    {
        std::unique_ptr<QObject> test = factory();
        if (only && std::strcmp(test->metaObject()->className(), only) != 0)
            continue;
        ++ran;
        failed += QTest::qExec(test.get(), static_cast<int>(arguments.size()), arguments.data());
    }
    if (only && ran == 0)
    {
        qWarning("No test class named %s", only);
        return 1;
    }
    return failed == 0 ? 0 : 1;
}

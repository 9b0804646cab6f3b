#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The Qt Test classes of this program register themselves here; main runs each in turn.
namespace uitest
{
using Factory = std::function<std::unique_ptr<QObject>()>;

std::vector<Factory>& Registry();

template <typename T> bool Register()
{
    Registry().push_back([] { return std::make_unique<T>(); });
    return true;
}
} // namespace uitest

#define PARVEX_UI_TEST(Class) static const bool registered##Class = uitest::Register<Class>()

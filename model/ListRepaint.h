#pragma once

namespace model
{
// A burst of replies adds one line at a time. Drawing the list after each line made the window
// the slow end of a large search (10,000 lines took seconds, and the worker waits for each), so
// while lines keep coming each window draws its list at most once every LINE_REPAINT_MS.
constexpr int LINE_REPAINT_MS = 40;
} // namespace model

#pragma once

// Qt paints large areas on the threads of its global pool, and starts those threads as it
// needs them, each with an event loop whose wake-up takes a descriptor or two. When the
// process has none to spare at that moment (a flood under a low `ulimit -n`), GLib ends the
// process on the spot. So the pool's threads are all started with the application and kept for
// its life: painting never starts a thread later. Two are plenty for one small window.
constexpr int PAINT_THREADS = 2;

// Call once, after the application object exists and before the first window shows.
void StartPaintThreads(int count = PAINT_THREADS);

#include "ui/qt/PaintThreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

void StartPaintThreads(int count)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(count);
    // A pooled thread that expired would be started again on the next large paint.
    pool->setExpiryTimeout(-1);
    // Each task holds its thread until every one is running, so the pool starts one thread
    // for each (an idle thread would take the next task instead); once all run, the threads
    // exist and are let go. Not waitForDone(): it ends the pool's threads too. The tasks share
    // the semaphores with this call, which returns while they finish.
    struct Gates
    {
        QSemaphore running;
        QSemaphore release;
    };
    const auto gates = std::make_shared<Gates>();
    for (int i = 0; i < count; ++i)
        pool->start(
            [gates]
            {
                gates->running.release();
                gates->release.acquire();
            });
    gates->running.acquire(count);
    gates->release.release(count);
}

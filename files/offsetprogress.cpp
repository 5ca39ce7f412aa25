/*
 * Runs FindOffset on a worker thread while a local event loop keeps the window answering. A timer
 * copies the worker's progress into a window-modal box. The two threads share only two atomics:
 * the cancel flag, which the box's cancel button sets and the decoder reads, and the fraction
 * done, which the decoder writes and the timer reads every 100 ms. The loop ends when the thread
 * finishes, and the result is read only after wait().
 */
#include "files/offsetprogress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace utamark {

OffsetResult FindOffsetShowingProgress(QWidget* parent, const QString& title,
                                       const QString& reference, const QString& other) {
    QProgressDialog progress(parent);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setRange(0, 100);
    // The box appears only when the search lasts longer than 300 ms, so a quick comparison shows
    // nothing.
    progress.setMinimumDuration(300);
    progress.setCancelButtonText(QStringLiteral("キャンセル"));
    progress.setLabelText(QStringLiteral("2つの音源を聞き比べています…"));

    std::atomic_bool cancel{false};
    std::atomic<double> done{0.0};
    OffsetResult result;
    // The lambda captures these locals by reference, so the thread must be over before this
    // function returns.
    QThread* worker = QThread::create([&] {
        DecodeControl control;
        control.cancel = &cancel;
        control.progress = [&done](double d) { done = d; };
        result = FindOffset(reference, other, control);
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] { cancel = true; });
    QTimer tick;
    // The fraction done, from 0 to 1, is scaled onto the box's 0 to 100 range, so 0.376 shows as
    // 37.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] { progress.setValue(int(done * 100)); });
    worker->start();
    tick.start(100);
    loop.exec();
    // wait() makes sure the thread has ended before it is deleted and before result is read.
    worker->wait();
    delete worker;
    return result;
}

} // namespace utamark

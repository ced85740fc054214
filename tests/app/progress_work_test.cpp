// Work on a thread of its own: a progress bar for long work, what the work raises raised again.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "ProgressWork.h"
#include "WaitNote.h"

// Each private slot is one test that QTEST_MAIN runs in order, inside a QApplication, so modal
// widgets and timers work.
class ProgressWorkTest : public QObject {
    Q_OBJECT

private slots:
    // The work reports 40 percent, then waits until the timer has seen the note. The timer fires
    // on the GUI thread, so this passes only if RunWithProgress keeps the event loop turning while
    // the work runs.
    void longWorkShowsHowFarItGot() {
        // Atomic because the timer callback on the GUI thread writes it and the work lambda on the
        // other thread polls it.
        std::atomic<bool> released = false;
        QString note;
        int shownPercent = -1;
        qint64 shownAfter = -1;
        QElapsedTimer clock;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<TWaitNote*>(QApplication::activeModalWidget());
            // The check on released keeps the first sighting; later ticks must not overwrite what
            // was read then.
            if (box != nullptr && !released) {
                shownAfter = clock.elapsed();
                note = box->findChild<QLabel*>("lbNote")->text();
                shownPercent = box->findChild<QProgressBar*>("pbProgress")->value();
                released = true;
            }
        });
        watch.start(10);
        clock.start();
        RunWithProgress(nullptr, "絵のサイズを変更しています…", [&](const TPercentProgress& progress) {
            progress(40);
            QElapsedTimer waited;
            waited.start();
            while (!released && waited.elapsed() < 10000) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QVERIFY(released);
        // The note must not appear before kProgressDelayMs has passed since the call began.
        QVERIFY(shownAfter >= kProgressDelayMs);
        QCOMPARE(note, QString("絵のサイズを変更しています…"));
        // 40 percent becomes 400 on the bar.
        QCOMPARE(shownPercent, 400);  // thousandths
        // Once RunWithProgress returns, its note has closed.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // With 0 ms the work throws before any note could appear, and with kProgressDelayMs + 100 it
    // throws after the note is up. Both paths must carry the exception back to the caller.
    void whatTheWorkRaisesIsRaisedAgain() {
        for (const int workMs : {0, kProgressDelayMs + 100}) {
            bool raised = false;
            try {
                RunWithProgress(nullptr, "note", [&](const TPercentProgress&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
                    throw std::runtime_error("no room");
                });
            } catch (const std::runtime_error& error) {
                // The message is compared too, so that some other runtime_error would still fail
                // the test.
                raised = QString(error.what()) == "no room";
            }
            // The failure message names the duration that failed.
            QVERIFY2(raised, qPrintable(QString::number(workMs)));
        }
    }
};

QTEST_MAIN(ProgressWorkTest)
#include "progress_work_test.moc"

// The modal note shown while the program waits for another program or a file.
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "QtPrompt.h"
#include "WaitNote.h"

// Tests for TQtPrompt's modal TWaitNote; each one finds the note through activeModalWidget from a
// timer that fires inside the note's own event loop.
class WaitNoteTest : public QObject {
    Q_OBJECT

private slots:
    // The wait ends on its own after 200 ms. At 50 ms the timer reads the note's text and presses
    // Escape.
    void closesWhenTheWaitEnds() {
        QElapsedTimer clock;
        clock.start();
        QString shownNote;
        bool escapeIgnored = false;
        QTimer::singleShot(50, [&] {
            auto* note = qobject_cast<TWaitNote*>(QApplication::activeModalWidget());
            if (note != nullptr) {
                shownNote = note->findChild<QLabel*>("lbNote")->text();
                QTest::keyClick(note, Qt::Key_Escape);
                // Escape must leave an unstoppable wait open: the note is still visible and has no
                // button at all.
                escapeIgnored = note->isVisible() && note->findChild<QPushButton*>() == nullptr;
            }
        });
        TQtPrompt prompt;
        // The false argument makes the wait unstoppable. Wait returns true once the condition
        // holds, here after 200 ms.
        QVERIFY(prompt.Wait(nullptr, "「paint」の終了を待っています…", false,
                            [&] { return clock.elapsed() >= 200; }));
        QCOMPARE(shownNote, QString("「paint」の終了を待っています…"));
        QVERIFY(escapeIgnored);
    }

    void theUserCanStopAStoppableWait() {
        QString button;
        QTimer::singleShot(50, [&] {
            if (auto* note = qobject_cast<TWaitNote*>(QApplication::activeModalWidget())) {
                auto* stop = note->findChild<QPushButton*>("btnStopWaiting");
                button = stop->text();
                QTest::mouseClick(stop, Qt::LeftButton);
            }
        });
        TQtPrompt prompt;
        // The condition never holds, so only the click on the stop button ends this wait, and Wait
        // then returns false.
        QVERIFY(!prompt.Wait(nullptr, "note", true, [] { return false; }));
        QCOMPARE(button, QString("待つのをやめる"));
    }

    // The first run is cancelled by a click, and the second finishes by itself.
    void progressShowsHowFarTheWorkCameAndCanBeCancelled() {
        int shownValue = -1;
        QString button;
        QTimer::singleShot(100, [&] {
            if (auto* note = qobject_cast<TWaitNote*>(QApplication::activeModalWidget())) {
                shownValue = note->findChild<QProgressBar*>("pbProgress")->value();
                auto* cancel = note->findChild<QPushButton*>("btnStopWaiting");
                button = cancel->text();
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        TQtPrompt prompt;
        // The state reports 3 of 4 done, which is 750 thousandths on the bar. The click on the
        // button makes Progress return false.
        QVERIFY(!prompt.Progress(nullptr, "セルを書き出しています...", [] {
            return TProgressState{3, 4, false};
        }));
        QCOMPARE(shownValue, 750);  // thousandths
        QCOMPARE(button, QString("キャンセル"));

        QElapsedTimer clock;
        clock.start();
        // The third value turns true once 100 ms have passed, which ends the progress without a
        // click, so Progress returns true.
        QVERIFY(prompt.Progress(nullptr, "note", [&] {
            return TProgressState{clock.elapsed(), 100, clock.elapsed() >= 100};
        }));
    }

    // The condition already holds, so no note is needed.
    void anEndedWaitShowsNothing() {
        TQtPrompt prompt;
        int asked = 0;
        QVERIFY(prompt.Wait(nullptr, "note", true, [&] { return ++asked > 0; }));
        // A count of 1 means the condition was asked once and never again after it held.
        QCOMPARE(asked, 1);
    }
};

QTEST_MAIN(WaitNoteTest)
#include "wait_note_test.moc"

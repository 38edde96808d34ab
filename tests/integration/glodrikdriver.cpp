// The program started as a user starts it (GlodrikMain: the application
// object, the main window, the left journals offered at start, the event
// loop), with a scripted user in place of a person at the keyboard. The
// script comes in through the start-up hook and works the real controls.
//
//   glodrik-driver record <com>
//       "Anslut" on COM<com>, both "Logga" boxes ticked; after every tick a
//       line "tick <temperature row>|<sequence row>" on standard output.
//       Runs until it is killed.
//   glodrik-driver restore <n>
//       Answers "Ja" to the n questions at start, writes each as
//       "question <text>", then every row of the logs as "temp <row>" and
//       "seq <row>", then quits through "Avsluta", answering "Avsluta utan
//       att spara" when it asks about the unsaved logs.
//   glodrik-driver connect --port <name>
//       "Anslut" once, with the port the option preselected; once the
//       controller's version is read, "connected <port in the status bar>|
//       <version>" on standard output, then quits. A port prompt instead
//       prints "prompt" and quits with 1.
#include "glodrikmain.h"
#include "logfile.h"
#include "tcomselectform.h"
#include "testsupport.h"
#include "tformmain.h"
#include "tlivelogs.h"
#include "tportstatus.h"
#include "ui_tformmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void Print(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString LastRow(const QList<TLogSeries*>& series) {
    const int rows = LogRowCount(series);
    return rows ? LogDataRow(series, rows - 1, QLocale()) : QString();
}

// Runs `script` once `ready` and the main window is on screen.
void WhenWindowIsIdle(std::function<bool()> ready, std::function<void(TFormMain&)> script) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, ready, script] {
        if (QApplication::activeModalWidget() || !ready())
            return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TFormMain*>(widget);
            if (form && form->isVisible()) {
                poll->stop();
                poll->deleteLater();
                script(*form);
                return;
            }
        }
    });
    poll->start(10);
}

void Record(int com) {
    WhenWindowIsIdle(
        [] { return true; },
        [com](TFormMain& form) {
            Ui::TFormMain& ui = form.Form();
            OnModal<TComSelectForm>([com](TComSelectForm* prompt) {
                prompt->PortsComboBox()->setCurrentIndex(prompt->PortsComboBox()->findData(com));
                prompt->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
            });
            QTest::mouseClick(ui.ButtonStart, Qt::LeftButton);
            QTest::mouseClick(ui.CheckBoxLoggaTemp, Qt::LeftButton);
            QTest::mouseClick(ui.CheckBoxLoggaState, Qt::LeftButton);
            // Connected after the window's own handler: runs once the tick is done.
            QObject::connect(form.Timer1, &QTimer::timeout, &form, [&form] {
                Print(QStringLiteral("tick ") + LastRow(form.Logs().TemperatureSeries()) + u'|' +
                      LastRow(form.Logs().SequenceSeries()));
            });
        });
}

void Restore(int questions) {
    // Two questions at start, one when quitting with the restored logs unsaved.
    auto* answers = new MessageBoxAnswers(QStringList(questions, QStringLiteral("Ja")) +
                                          QStringList{QStringLiteral("Avsluta utan att spara")});
    answers->setParent(qApp);
    // Once the boxes are gone, the program waits in its own event loop.
    WhenWindowIsIdle(
        [answers, questions] { return answers->Shown.size() >= questions && answers->AllGone(); },
        [answers](TFormMain& form) {
            for (const QString& question : answers->Shown)
                Print(QStringLiteral("question ") + question);
            const QList<TLogSeries*>& temp = form.Logs().TemperatureSeries();
            for (int i = 0; i < LogRowCount(temp); ++i)
                Print(QStringLiteral("temp ") + LogDataRow(temp, i, QLocale()));
            const QList<TLogSeries*>& seq = form.Logs().SequenceSeries();
            for (int i = 0; i < LogRowCount(seq); ++i)
                Print(QStringLiteral("seq ") + LogDataRow(seq, i, QLocale()));
            form.Form().Avsluta1->trigger();
        });
}

void Connect() {
    WhenWindowIsIdle([] { return true; },
                     [](TFormMain& form) {
                         // Owned by the window: no prompt comes, and the watch goes with it.
                         OnModal<TComSelectForm>(
                             [](TComSelectForm*) {
                                 Print(QStringLiteral("prompt"));
                                 QCoreApplication::exit(1);
                             },
                             &form);
                         QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
                         auto* poll = new QTimer(&form);
                         QObject::connect(poll, &QTimer::timeout, [&form, poll] {
                             if (form.Form().EditVersion->text() == QStringLiteral("..."))
                                 return;
                             poll->stop();
                             Print(QStringLiteral("connected ") + form.PortStatus().Text() + u'|' +
                                   form.Form().EditVersion->text());
                             QCoreApplication::exit(0);
                         });
                         poll->start(10);
                     });
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && QByteArray(argv[1]) == "connect") {
        GlodrikBeforeWindow = [] { Connect(); };
        return GlodrikMain(argc, argv);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: glodrik-driver record <com> | restore <questions> | connect "
                             "--port <name>\n");
        return 2;
    }
    const QByteArray mode = argv[1];
    const int number = atoi(argv[2]);
    GlodrikBeforeWindow = [mode, number] {
        if (mode == "record")
            Record(number);
        else
            Restore(number);
    };
    return GlodrikMain(argc, argv);
}

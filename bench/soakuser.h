#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <random>

class QAbstractButton;
class QLineEdit;
class TFormMain;
class TUserRecord;
class TZuBit;
class TZuIO;

// A technician at the window, driven by timers on the user-interface thread
// (so its actions also land inside a transaction's wait, as real input does):
// types values into the parameter boxes and presses Enter, clicks output
// lamps, presses "Uppdatera Skärm", ticks "Visa i realtid" and the
// older-version box, and disconnects and connects again. Every action goes
// through Qt's own mouse and key events.
class TScriptedUser : public QObject {
public:
    TScriptedUser(TFormMain& form, TUserRecord& record, quint32 seed,
                  std::function<int()> currentInstance);

    void Start();
    void Stop();
    // Whether the user may press "Anslut" (not while the soak changes
    // simulators); a dialog the user opened is closed when not.
    void AllowLink(bool allowed);
    int Reconnects() const { return FReconnects; }

    // The dialogs the user opened with the link on: how long they stood, and
    // the replies that came meanwhile, for those the link stayed on through.
    struct TDialogs {
        int Opened = 0;
        int ThroughLinkOn = 0; // the link on from opening to closing
        double Seconds = 0;    // of those
        quint64 Replies = 0;   // during those
        int WithoutReply = 0;  // of those, standing 500 ms or more
    };
    const TDialogs& Dialogs() const { return FDialogs; }

private:
    void ScheduleNext();
    int ChooseAction();
    void Act();
    void EditParameter(bool leaveByFocus);
    void TypeInvalidText();
    void ClickLamp();
    void Press(QAbstractButton& button, const QString& kind);
    void Disconnect();
    void ConnectAfter(int ms);
    void ConnectNow(const QString& kind);
    // Opens a file dialog, a message box or "Om" while the link runs, and
    // closes it a moment later; the next action follows then.
    void OpenDialog();
    void CloseDialog();

    QString ValueText(TZuIO& point);
    // Replaces the box's text by typing; Enter, or focus to another control, ends the edit.
    bool Type(QLineEdit& edit, const QString& text, bool leaveByFocus);
    int Between(int low, int high);

    TFormMain& FForm;
    TUserRecord& FRecord;
    std::mt19937 FRandom;
    std::function<int()> FCurrentInstance;
    QTimer FTimer;
    bool FLinkAllowed = false;
    bool FRunning = false;
    int FReconnects = 0;
    QList<TZuIO*> FEditable;
    QList<TZuBit*> FLamps;
    QPointer<QDialog> FDialog;
    QTimer FDialogTimer;
    QElapsedTimer FDialogClock;
    quint64 FDialogReplies = 0;
    const QObject* FDialogWorker = nullptr;
    TDialogs FDialogs;
};

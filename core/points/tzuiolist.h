#pragma once

#include "threadlist.h"
#include "tzuio.h"

#include <QByteArray>
#include <QObject>

#include <functional>

// Every point of the process image, in the order added. Hands its change
// hook to each point it receives, is the sequence the poll walks, and decodes
// reply texts into the matching points without raising any event.
class TZuIOList : public QObject {
    Q_OBJECT

public:
    explicit TZuIOList(QObject* Owner);
    ~TZuIOList() override;

    // Appends the point unless it is already listed, then gives it the list's
    // hook as it is now: later changes of the hook do not reach it.
    void AddIO(TZuIO* point);

    // Decodes one reply text: the code character and its payload, as the
    // transaction collected it after the reply's last blank. A point whose
    // write waits keeps the user's value, unless it is `written`: the point
    // whose own write this reply answers.
    void UnpackMsg(const QByteArray& text, const TZuIO* written = nullptr);

    // Every point is read once more at the poll's next steps ("Uppdatera
    // Skärm", a line opened again, a controller that answers again).
    void ReadAllAgain();

    TZuIO::TIOChangeEvent OnIOChange;
    // Told of each point that UnpackMsg gave a value from the controller, so
    // that the window can show which values are live. Only a notice: it never
    // changes a point or causes a write.
    std::function<void(TZuIO& point)> OnRead;
    TThreadList<TZuIO> Items;
};

// The value of one to four hexadecimal digits (either case); none for an
// empty text or any other character.
std::optional<int> HexWord(QByteArrayView digits);

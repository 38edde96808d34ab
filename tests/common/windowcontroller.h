#pragma once

#include "scriptedpeer.h"
#include "tapdcomport.h"
#include "testpty.h"
#include "testsupport.h"
#include "tformmain.h"
#include "tled.h"
#include "ui_tformmain.h"

#include <QPushButton>
#include <QTest>

#include <map>

// A controller on a pseudo-terminal that keeps what is written to it: a read
// answers the value held (1 until written), a write answers the value kept,
// which for the codes in `eightBits` is the low byte only. Silent, it answers
// nothing.
struct KeepingController {
    explicit KeepingController(QByteArray eightBits = {}) : FEightBits(std::move(eightBits)) {
        peer.Reply = [this](const QByteArray& frame) { return Answer(frame); };
    }

    QByteArray Answer(const QByteArray& frame) {
        if (Silent || frame.size() < 4)
            return {};
        const char code = frame[2];
        if (frame[1] == 'W') {
            int value = frame.mid(3, frame.size() - 4).toInt(nullptr, 16);
            if (FEightBits.contains(code))
                value &= 0xFF;
            registers[code] = value;
        }
        const auto held = registers.find(code);
        const int value = held == registers.end() ? 1 : held->second;
        return QByteArray(" ") + code +
               QByteArray::number(value, 16).toUpper().rightJustified(2, '0') + '\r';
    }

    QList<QByteArray> Writes() const {
        QList<QByteArray> writes;
        for (const QByteArray& frame : peer.Frames())
            if (frame[1] == 'W')
                writes << frame;
        return writes;
    }

    ScriptedPeer peer;
    std::map<char, int> registers;
    bool Silent = false;

private:
    QByteArray FEightBits;
};

// The number of points the window reads once after the first connect.
constexpr qsizetype kWindowPointCount = 44;

// The window, shown and active, connected through port `com` of `links` to
// `controller` with every point read once.
inline void ConnectShown(TFormMain& form, KeepingController& controller,
                         const ComLinkFolderScope& links, int com) {
    links.Link(com, controller.peer.SlavePath());
    form.resize(1200, 900);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ComPort1->SetComNumber(com);
    QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(controller.peer.frames.size() > kWindowPointCount, 10000);
}

inline void DisconnectShown(TFormMain& form) {
    if (form.Form().LedConnected->GetOn())
        QTest::mouseClick(form.Form().ButtonStart, Qt::LeftButton);
    QTRY_VERIFY(!form.ComPort1->Open());
}

inline void FocusOn(QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

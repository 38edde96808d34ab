#pragma once

#include "eventtimer.h"
#include "linkview.h"
#include "scriptedpeer.h"
#include "tapdcomport.h"
#include "testpty.h"
#include "tlinkparts.h"
#include "tpollscheduler.h"
#include "tpollstep.h"
#include "ttransaction.h"
#include "tzubit.h"
#include "tzuiolist.h"

#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>

constexpr int kFixtureCom = 44;

// The link's view as a test sees it: the connected flag, every frame shown
// and the rate last shown.
class TRecordedLinkView : public TLinkView {
public:
    bool Connected() const override { return FConnected; }
    void SetConnected(bool on) override { FConnected = on; }
    void ShowFrame(const QString& caption) override { Frames << caption; }
    void ShowRate(const QString& rate) override { Rate = rate; }

    QStringList Frames;
    QString Rate;

private:
    bool FConnected = false;
};

// A small link on a scripted peer, without a window: points named by the
// characters of `codes` ("C" is a byte point with its photo-cell bit, the
// others are words), the link connected and the port open.
struct LinkFixture {
    explicit LinkFixture(const QByteArray& codes) : list(&owner) {
        links.Link(kFixtureCom, peer.SlavePath());
        for (char code : codes) {
            const bool inputs = code == 'C';
            auto* point = new TZuIO(&owner, QString(QChar::fromLatin1(code)), code,
                                    inputs ? IOType::sByte : IOType::sWord, IODir::In, nullptr);
            point->UpdateRequest = false;
            list.AddIO(point);
            points[code] = point;
            if (inputs) {
                foto = new TZuBit(point, QStringLiteral("FotoCell"), 0);
                point->AddBit(foto);
            }
        }
        parts.ComPort1 = &port;
        parts.IOList = &list;
        parts.View = &view;
        parts.Timer1 = &timer;
        parts.Inputs = points.count('C') ? points['C'] : nullptr;
        parts.FotoCell = foto;
        port.AutoOpen = false;
        port.SetComNumber(kFixtureCom);
        port.SetOpen(true);
        view.SetConnected(true);
        transaction = std::make_unique<TTransaction>(parts);
        scheduler = std::make_unique<TPollScheduler>(list);
        step = std::make_unique<TPollStep>(parts, *transaction, *scheduler);
    }

    TZuIO* operator[](char code) { return points.at(code); }

    ComLinkFolderScope links;
    ScriptedPeer peer;
    QObject owner;
    TRecordedLinkView view;
    QTimer timer;
    TApdComPort port;
    TZuIOList list;
    std::map<char, TZuIO*> points;
    TZuBit* foto = nullptr;
    TLinkParts parts;
    std::unique_ptr<TTransaction> transaction;
    std::unique_ptr<TPollScheduler> scheduler;
    std::unique_ptr<TPollStep> step;
};

// A clock that runs `factor` times faster than real time, so time-outs pass quickly.
class FastClock {
public:
    explicit FastClock(std::uint32_t factor) {
        QElapsedTimer* timer = &FTimer;
        FTimer.start();
        SetMillisecondClock(
            [timer, factor] { return std::uint32_t(timer->elapsed()) * factor + 1000u; });
    }
    ~FastClock() { SetMillisecondClock({}); }

private:
    QElapsedTimer FTimer;
};

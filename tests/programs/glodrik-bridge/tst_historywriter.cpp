#include "tst_historywriter.h"

#include "historywriter.h"
#include "mosquittobroker.h"
#include "simprocess.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An HTTP server that answers every POST with the status it is set to and
// keeps the bodies it answered 2xx for.
class THttpPeer : public QObject {
public:
    explicit THttpPeer(quint16 port) : FPort(port) {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                Serve(socket);
        });
    }
    bool Listen() { return FServer.listen(QHostAddress::LocalHost, FPort); }
    void Close() { FServer.close(); }
    int Status = 204;
    QByteArray Accepted; // the bodies answered 2xx, in order
    int Requests = 0;

private:
    void Serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray& line : buffer->left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer->size() < end + 4 + length)
                return;
            ++Requests;
            if (Status >= 200 && Status < 300)
                Accepted += buffer->mid(end + 4, length);
            socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(Status) +
                          " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            buffer->clear();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer FServer;
    quint16 FPort;
};

QByteArray Line(int n) {
    return "glodrik,burner=panna temp=" + QByteArray::number(n) + " " +
           QByteArray::number(1'765'000'000'000LL + n * 1000) + "000000\n";
}

struct TWriterFixture {
    QTemporaryDir folder;
    quint16 port = FreePort();
    THttpPeer peer{port};
    QStringList log;
    std::unique_ptr<THistoryWriter> writer;

    void Start() {
        writer = std::make_unique<THistoryWriter>(
            QUrl(QStringLiteral("http://127.0.0.1:%1/write").arg(port)), 1,
            folder.filePath(QStringLiteral("backlog")), 1 << 20,
            [this](const QString& line) { log << line; });
    }
    // Adds lines from..to, one a ~100 ms.
    void Add(int from, int to) {
        for (int n = from; n <= to; ++n) {
            writer->Add(Line(n));
            RunEventLoop(100);
        }
    }
    qsizetype BacklogFiles() const {
        return QDir(folder.filePath(QStringLiteral("backlog"))).entryList(QDir::Files).size();
    }
};

} // namespace

void TestHistoryWriter::batchesArriveInOrderThroughAnOutage() {
    TWriterFixture f;
    QVERIFY(f.peer.Listen());
    f.Start();
    f.Add(1, 15);
    QTRY_COMPARE(f.writer->Sent(), 15);
    QByteArray expected;
    for (int n = 1; n <= 15; ++n)
        expected += Line(n);
    QCOMPARE(f.peer.Accepted, expected);

    // Away: the batches go to disk, the failure is logged once.
    f.peer.Close();
    f.Add(16, 40);
    QTRY_VERIFY(f.BacklogFiles() >= 2);
    QCOMPARE(f.log.filter(QStringLiteral("cannot be reached")).size(), 1);
    QVERIFY(!f.writer->Reachable());

    // Back: what was answered in the last minute comes again first (the
    // database may have lost it), then everything kept, in order.
    QVERIFY(f.peer.Listen());
    f.Add(41, 45);
    QTRY_VERIFY(f.writer->Reachable() && f.BacklogFiles() == 0);
    RunEventLoop(1500);
    QByteArray all;
    for (int n = 1; n <= 45; ++n)
        all += Line(n);
    QCOMPARE(f.peer.Accepted.size(), expected.size() + all.size());
    QCOMPARE(f.peer.Accepted, expected + all);
    QCOMPARE(f.writer->Dropped(), 0);
    QVERIFY(f.log.last().contains(QStringLiteral("answers again")));
}

void TestHistoryWriter::aRefusedBatchIsDroppedAndCounted() {
    TWriterFixture f;
    QVERIFY(f.peer.Listen());
    f.peer.Status = 400;
    f.Start();
    f.Add(1, 5);
    QTRY_VERIFY(f.writer->Dropped() == 5);
    QVERIFY2(f.log.last().contains(QStringLiteral("5 samples refused by the database (HTTP 400)")),
             qPrintable(f.log.join(u'\n')));
    // Refused is not away: nothing is kept, and the next batch goes.
    QCOMPARE(f.BacklogFiles(), 0);
    f.peer.Status = 204;
    f.Add(6, 8);
    QTRY_COMPARE(f.writer->Sent(), 3);
    QCOMPARE(f.peer.Accepted, Line(6) + Line(7) + Line(8));
    // A wrong path (404) is the way to the database failing, not the
    // samples: they are kept and arrive once it answers.
    f.peer.Status = 404;
    f.Add(9, 12);
    QTRY_VERIFY(f.BacklogFiles() > 0);
    f.peer.Status = 204;
    QTRY_VERIFY(f.BacklogFiles() == 0 && f.writer->Reachable());
    QCOMPARE(f.writer->Dropped(), 5);
    QVERIFY(f.peer.Accepted.endsWith(Line(9) + Line(10) + Line(11) + Line(12)));
}

void TestHistoryWriter::whatWasNotSentIsKeptForTheNextStart() {
    TWriterFixture f;
    f.Start(); // nobody listens
    f.Add(1, 12);
    f.writer->Add(Line(13)); // not yet in a batch
    f.writer.reset();
    // Started again with the database there: all of it arrives, in order.
    QVERIFY(f.peer.Listen());
    f.Start();
    QTRY_VERIFY(f.BacklogFiles() == 0 && f.peer.Requests > 0);
    QByteArray all;
    for (int n = 1; n <= 13; ++n)
        all += Line(n);
    QTRY_COMPARE(f.peer.Accepted, all);
}

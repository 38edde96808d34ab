/*
 * Tests TDownLoadForm, which sends an Intel HEX program file line by line to a boot loader over a
 * serial port, against a BootPeer on a pseudo-terminal. NewForm links a port number to the peer's
 * slave path through ComLinkFolderScope. init replaces message boxes with a hook that records them
 * in shown, and cleanup undoes this and any fast clock. The tests cover splitting and filtering
 * lines, loading and checking files, one line's echo and status exchange, and progress. They also
 * cover cancelling and closing, final messages, and that the dialog keeps its size and shows text
 * as plain text.
 */
#include "tst_update.h"

#include "bootpeer.h"
#include "eventtimer.h"
#include "programfile.h"
#include "tapdcomport.h"
#include "tcolor.h"
#include "tdownloadform.h"
#include "telidedlabel.h"
#include "testsupport.h"
#include "tmessagebox.h"
#include "ui_tdownloadform.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

Q_DECLARE_METATYPE(DownloadResult)

namespace {

// The port number each form is set to and that NewForm links to the peer's slave path.
constexpr int kCom = 42;
// A data record with four bytes at address 0 and type 00. Its checksum F2 is the two's complement
// of 0x0E, the sum of the bytes. 19 characters long.
const QByteArray kData = ":0400000001020304F2";
// The Intel HEX end-of-file record: no data, address 0, type 01.
const QByteArray kEnd = ":00000001FF";

// Created fresh in init and reset in cleanup, so each test's port links live only for that test.
std::unique_ptr<ComLinkFolderScope> links;
QStringList shown; // "kind|text" of every message box

// Information, and any value the switch does not name, fall through to "information".
QString KindName(TMessageBox::TKind kind) {
    switch (kind) {
    case TMessageBox::TKind::Warning:
        return QStringLiteral("warning");
    case TMessageBox::TKind::Error:
        return QStringLiteral("error");
    case TMessageBox::TKind::Information:
        break;
    }
    return QStringLiteral("information");
}

// A dialog on a boot peer, with the address limit of the update command.
TDownLoadForm* NewForm(BootPeer& peer) {
    // The link is in place before the form exists, because the form opens the port only at its
    // first exchange.
    links->Link(kCom, peer.SlavePath());
    auto* form = new TDownLoadForm;
    form->ApdComPort1->SetComNumber(kCom);
    // 16384 (0x4000) is the address limit: a record at 0x3FFF passes the filter and one at 0x4000
    // does not.
    form->FAddressLimit = 16384;
    return form;
}

// Every size a widget takes from the watch's start on.
struct ResizeWatch : QObject {
    // Sees only the resizes that come after it is installed.
    explicit ResizeWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            Sizes << static_cast<QResizeEvent*>(event)->size();
        // Returns false, so the widget still handles every resize itself.
        return false;
    }
    QList<QSize> Sizes;
};

// A file of `text` in a temporary folder.
QString WriteFile(QTemporaryDir& dir, const QByteArray& text) {
    // The file is always named ny.hex, and opening it for writing replaces any earlier file of
    // that name in the folder.
    const QString path = dir.filePath(QStringLiteral("ny.hex"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

} // namespace

// Qt Test calls init before each test function and cleanup after it, so every test starts with new
// links and an empty shown list.
void TestUpdate::init() {
    links = std::make_unique<ComLinkFolderScope>();
    shown.clear();
    // Every box returns true at once and is logged as "kind|text", so no test blocks on a message
    // box.
    TMessageBox::Override = [](TMessageBox::TKind kind, const QString& text, bool) {
        shown << KindName(kind) + u'|' + text;
        return true;
    };
}

void TestUpdate::cleanup() {
    TMessageBox::Override = nullptr;
    // An empty function replaces any fast clock that a test installed.
    SetMillisecondClock({});
    links.reset();
}

void TestUpdate::splitsLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("lines");
    const QList<QByteArray> two{":A", ":B"};
    QTest::newRow("LF") << QByteArray(":A\n:B\n") << two;
    QTest::newRow("CR LF") << QByteArray(":A\r\n:B\r\n") << two;
    QTest::newRow("CR") << QByteArray(":A\r:B\r") << two;
    QTest::newRow("no end on the last line") << QByteArray(":A\n:B") << two;
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
    // A blank line is kept as an empty entry, so later lines keep their numbers for counts and
    // error messages.
    QTest::newRow("blank line kept")
        << QByteArray(":A\n\n:B\n") << QList<QByteArray>{":A", "", ":B"};
    // Unlike CR LF, LF followed by CR is not one pair: the CR ends a second, empty line.
    QTest::newRow("LF CR is two ends")
        << QByteArray(":A\n\r:B") << QList<QByteArray>{":A", "", ":B"};
    QTest::newRow("nothing trimmed") << QByteArray(" :A \t\n") << QList<QByteArray>{" :A \t"};
    // The explicit length 9 keeps the NUL inside the array. Nothing after the NUL is read.
    QTest::newRow("NUL ends the text")
        << QByteArray(":A\n:B\0:C\n", 9) << QList<QByteArray>{":A", ":B"};
}

void TestUpdate::splitsLines() {
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(SplitProgramLines(text), lines);
}

void TestUpdate::recordFilter_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("sent");
    QTest::newRow("data record") << kData << true;
    QTest::newRow("end-of-file record") << kEnd << true;
    // Characters 3 to 6 are read as a hex address that must be below 16384. 0x3FFF is 16383.
    QTest::newRow("3FFF passes") << QByteArray(":103FFF00AA") << true;
    QTest::newRow("4000 fails") << QByteArray(":10400000AA") << false;
    // Lower-case digits are read too; ffff is 65535, far above the limit.
    QTest::newRow("ffff is 65535") << QByteArray(":10ffff00AA") << false;
    // An address that does not convert is refused.
    QTest::newRow("12G4 does not convert") << QByteArray(":1012G400AA") << false;
    QTest::newRow("7 characters") << QByteArray(":020000") << false;
    // Eight characters (colon, count and a four-digit address) are the fewest that pass. The
    // filter does not check the rest of the record.
    QTest::newRow("exactly 8") << QByteArray(":0200000") << true;
    // The colon must be the very first character.
    QTest::newRow("space before the colon") << QByteArray(" :0400000001020304F2") << false;
    QTest::newRow("blank line") << QByteArray() << false;
    // A line that does not start with a colon is never sent.
    QTest::newRow("other text") << QByteArray("S1130000285F245F2212226A000424290008237C") << false;
}

void TestUpdate::recordFilter() {
    QFETCH(QByteArray, line);
    QFETCH(bool, sent);
    QCOMPARE(IsProgramRecord(line, 16384), sent);
}

void TestUpdate::loadShowsNameAndCount() {
    QTemporaryDir dir;
    // Two CR LF pairs between the records leave one blank line.
    const QString path = WriteFile(dir, kData + "\r\n\r\n" + kEnd);
    TDownLoadForm form;
    form.FLineIndex = 7;
    form.FAddressLimit = 16384;
    form.LoadProgramFile(path);
    QCOMPARE(form.FLines, (QList<QByteArray>{kData, "", kEnd}));
    QCOMPARE(form.FLineIndex, 0);
    QCOMPARE(form.Form().LabelFileName->text(), path);
    // The size label counts every line, including the blank one: 3.
    QCOMPARE(form.Form().LabelStorlek->text(), QStringLiteral("3"));
    QCOMPARE(form.Form().LabelStatus->text(),
             QString::fromUtf8("Programfil laddad, redo för programmering"));
}

void TestUpdate::unreadableFileRaises() {
    TDownLoadForm form;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             form.LoadProgramFile(QStringLiteral("/no/such.hex")));
    // Refused, not read: a FIFO would block until written to, a device
    // would never end.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("program.hex"));
    // mkfifo returns 0 on success.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        QString message;
        try {
            form.LoadProgramFile(path);
        } catch (const std::runtime_error& error) {
            message = QString::fromUtf8(error.what());
        }
        // Both paths get the same refusal, with the path filled in.
        QCOMPARE(message, QString::fromUtf8("%1 är ingen vanlig fil (utan en mapp, en enhet "
                                            "eller en namngiven pipe) och läses inte.")
                              .arg(path));
    }
}

// Each row: what the boot peer does with the line kData; the result and the
// text the exchange received.
void TestUpdate::sendLine_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<DownloadResult>("result");
    QTest::addColumn<QByteArray>("reply");
    // The default echo and then ".": the line is accepted, and the label shows the echo followed
    // by ".".
    QTest::newRow("echo and full stop") << "." << DownloadResult::LineAccepted << kData + ".";
    // The peer sends "S" where the first echo belongs, so the exchange ends as Finished and the
    // label shows only "S".
    QTest::newRow("S for the first echo")
        << "S-first" << DownloadResult::Finished << QByteArray("S");
    QTest::newRow("S after the echo") << "S" << DownloadResult::Finished << kData + "S";
    // Two letters between the echo and "." do not end the exchange. They are shown, and the "."
    // still accepts the line.
    QTest::newRow("two letters ignored") << "ab." << DownloadResult::LineAccepted << kData + "ab.";
    // Only the echo comes back, and with the fast clock the wait for a status runs out quickly.
    QTest::newRow("silence after the echo") << "" << DownloadResult::NoReply << kData;
    // The "." arrives 120 ms late in real time, which is 1.2 s on the fast clock, so the line has
    // already counted as unanswered.
    QTest::newRow("full stop after 1.2 s") << "late" << DownloadResult::NoReply << kData;
    // Lower-casing changes only the F at index 17, so 17 characters match and the echo "f" ends
    // the exchange.
    QTest::newRow("lower-case echo")
        << "lower" << DownloadResult::EchoError << kData.left(17) + "f";
    QTest::newRow("F after the echo") << "F" << DownloadResult::CannotProgram << kData + "F";
}

void TestUpdate::sendLine() {
    QFETCH(QString, script);
    QFETCH(DownloadResult, result);
    QFETCH(QByteArray, reply);
    BootPeer peer;
    std::unique_ptr<TDownLoadForm> form(NewForm(peer));
    QElapsedTimer real;
    real.start();
    // The second of the exchange passes ten times faster.
    SetMillisecondClock([&real] { return std::uint32_t(real.elapsed() * 10 + 5000); });
    // S-first and lower change the echo, late delays a ".", and any other script is sent as the
    // status itself.
    if (script == "S-first")
        peer.Echo = [](int, int position, char c) {
            return position == 0 ? QByteArray("S") : QByteArray(1, c);
        };
    else if (script == "lower")
        peer.Echo = [](int, int, char c) { return QByteArray(1, char(std::tolower(c))); };
    else if (script == "late") {
        peer.Status = [](int, const QByteArray&) { return QByteArray("."); };
        peer.StatusDelay = [](int) { return 120; }; // 1.2 s at the fast clock
    } else
        peer.Status = [script](int, const QByteArray&) { return script.toLatin1(); };
    peer.Start();
    QVERIFY(!form->ApdComPort1->Open());
    QCOMPARE(form->SendLine(kData), result);
    QVERIFY(form->ApdComPort1->Open()); // the first exchange opens the port
    QCOMPARE(form->Form().LabelProgramrad->text(), QString::fromLatin1(reply));
    // For S-first and lower both sides are the same value. Every other script must leave kData
    // whole as the peer's first record.
    QCOMPARE(peer.Records().value(0, QByteArray()).left(kData.size()),
             script == "S-first" || script == "lower" ? peer.Records().value(0) : kData);
}

void TestUpdate::lineEndAfterStatusFailsNextLine() {
    BootPeer peer;
    // The status carries CR LF after the ".".
    peer.Status = [](int, const QByteArray&) { return QByteArray(".\r\n"); };
    std::unique_ptr<TDownLoadForm> form(NewForm(peer));
    peer.Start();
    QCOMPARE(form->SendLine(kData), DownloadResult::LineAccepted);
    // Gives the peer time to send the CR LF before the next line starts.
    QTest::qWait(20);
    QCOMPARE(form->SendLine(kData), DownloadResult::EchoError); // CR compared with ':'
    // The label shows the CR that broke the echo.
    QCOMPARE(form->Form().LabelProgramrad->text(), QStringLiteral("\r"));
}

void TestUpdate::percentagesOf412Lines() {
    BootPeer peer;
    std::unique_ptr<TDownLoadForm> form(NewForm(peer));
    // 411 data lines and one end record make 412 lines.
    for (int i = 0; i < 411; ++i)
        form->FLines << kData;
    form->FLines << kEnd;
    QList<int> positions;
    QStringList labels;
    // Runs once per record on the peer's thread and notes the bar and the label as they stand when
    // that line's status is asked for.
    peer.Status = [&](int, const QByteArray&) {
        positions << form->Form().ProgressBar1->value();
        labels << form->Form().LabelProcent->text();
        return QByteArray("."); // the end record too: the lines run out
    };
    peer.Start();
    form->ButtonStartClick();
    // ButtonStartClick returns only after the run, so positions is complete here.
    peer.Stop();
    QCOMPARE(positions.size(), 412);
    QCOMPARE(positions.mid(0, 6), (QList<int>{0, 0, 0, 0, 0, 1}));
    QCOMPARE(positions.last(), 99);
    for (int i = 0; i < 412; ++i)
        QCOMPARE(positions[i], i * 100 / 412);
    QCOMPARE(labels[5], QStringLiteral("1 %"));
    QCOMPARE(labels.last(), QStringLiteral("99 %"));
    QCOMPARE(form->Form().LabelStatus->text(), QStringLiteral("Rad 411 Av 412"));
    // Because every reply is ".", the end record is only accepted and never finished. No final box
    // appears, &Avbryt stays enabled, and Close and Start stay disabled.
    QVERIFY(shown.isEmpty()); // no final message
    QVERIFY(form->Form().ButtonAvbryt->isEnabled());
    QVERIFY(!form->Form().ButtonClose->isEnabled());
    QVERIFY(!form->Form().ButtonStart->isEnabled());
}

void TestUpdate::skippedLinesAreNotSent() {
    BootPeer peer;
    peer.Status = [](int, const QByteArray&) { return QByteArray("."); };
    std::unique_ptr<TDownLoadForm> form(NewForm(peer));
    // A blank line, plain text, and an address at the limit 0x4000, then kData and kEnd. Only the
    // last two pass the filter.
    form->FLines = {"", "not a record", ":10400000AA", kData, kEnd};
    peer.Start();
    form->ButtonStartClick();
    QCOMPARE(peer.Records(), (QList<QByteArray>{kData, kEnd}));
    // Skipped lines keep their place in the count and in the percentage.
    QCOMPARE(form->Form().LabelStatus->text(), QStringLiteral("Rad 4 Av 5"));
    // Index 4 of 5 lines gives 4·100/5 = 80 %.
    QCOMPARE(form->Form().LabelProcent->text(), QStringLiteral("80 %"));
    QVERIFY(shown.isEmpty());
}

// Each row: a program file; the one message box of the run; the lines the
// boot loader received. A damaged file is refused before the port opens.
void TestUpdate::damagedFileIsNotSent_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<QByteArray>>("sent");
    // In the standard record types, 04 is an extended linear address, 00 is data, 05 is a start
    // address and 01 is the end. The 06 row below shows that no later type is accepted.
    const QByteArray extension = MakeHexRecord(0, 4, QByteArray(2, '\0'));
    const QByteArray next = MakeHexRecord(0x10, 0, QByteArray::fromHex("05060708"));
    const QByteArray start = MakeHexRecord(0, 5, QByteArray::fromHex("00000100")); // last type
    QByteArray badSum = next;
    // Flips the last checksum digit between "0" and "1", so the checksum is wrong whatever it was.
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    const QString ok = QStringLiteral("information|") + FinishedMessage();
    const auto bad = [](int line, const char* what) {
        return QString::fromUtf8("Programfilen är felaktig, rad %1: %2.")
            .arg(line)
            .arg(QString::fromUtf8(what));
    };
    const QString noEnd = QString::fromUtf8("Programfilen saknar slutpost.");

    QTest::newRow("sound file") << extension + "\r\n" + kData + "\r\n" + next + "\r\n" + start +
                                       "\r\n" + kEnd
                                << ok << QList<QByteArray>{extension, kData, next, start, kEnd};
    QTest::newRow("lower-case digits") << QByteArray(":0400000001020304f2\n:00000001ff\n") << ok
                                       << QList<QByteArray>{":0400000001020304f2", ":00000001ff"};
    // Lines that the filter skips (blank, text, leading space, seven characters, bad address,
    // above the limit) are neither judged nor sent.
    QTest::newRow("lines the filter skips are not judged")
        << "\n" + kData +
               "\nnot a record\n :0400000001020304F2\n:020000\n:1012G400AA\n"
               ":10400000AA\n" +
               kEnd
        << ok << QList<QByteArray>{kData, kEnd};
    QTest::newRow("wrong checksum on line 5")
        << extension + "\r\n" + kData + "\r\n\r\nnot a record\r\n" + badSum + "\r\n" + kEnd
        << bad(5, "fel kontrollsumma") << QList<QByteArray>{};
    QTest::newRow("letter that is not hexadecimal")
        << ":04000000010G0304F2\n" + kEnd << bad(1, "tecken som inte är hexadecimala")
        << QList<QByteArray>{};
    // A space after the record is judged as a bad character, while a space before the colon only
    // makes the filter skip the line.
    QTest::newRow("space after the checksum")
        << kData + " \n" + kEnd << bad(1, "tecken som inte är hexadecimala") << QList<QByteArray>{};
    // The count 05 asks for five data bytes, but only four follow.
    QTest::newRow("byte count larger than the data")
        << ":0500000001020304F1\n" + kEnd << bad(1, "fel längd") << QList<QByteArray>{};
    QTest::newRow("record cut short")
        << kData.chopped(2) + "\n" + kEnd << bad(1, "fel längd") << QList<QByteArray>{};
    // Passes the filter at eight characters but is far too short for a record.
    QTest::newRow("shortest line the filter sends")
        << ":0200000\n" + kEnd << bad(1, "fel längd") << QList<QByteArray>{};
    QTest::newRow("record type 06") << kData + "\n" + MakeHexRecord(0, 6, {}) + "\n" + kEnd
                                    << bad(2, "okänd posttyp") << QList<QByteArray>{};
    QTest::newRow("damaged end record") << kData + "\n:00000001FE\n"
                                        << bad(2, "fel kontrollsumma") << QList<QByteArray>{};
    QTest::newRow("first of two damaged lines")
        << kData + "\n" + badSum + "\n:04000000010G0304F2\n" + kEnd << bad(2, "fel kontrollsumma")
        << QList<QByteArray>{};
    QTest::newRow("every line end counts") << kData + "\n\r\n" + badSum + "\r" + kEnd
                                           << bad(3, "fel kontrollsumma") << QList<QByteArray>{};
    // The boot loader ends at the first end record: a record after it would
    // never be written, while the programming is reported done.
    QTest::newRow("damaged line after the end record")
        << kData + "\n" + kEnd + "\n" + badSum << bad(3, "post efter slutposten")
        << QList<QByteArray>{};
    QTest::newRow("two files joined") << extension + "\r\n" + kData + "\r\n" + kEnd + "\r\n" +
                                             extension + "\r\n" + next + "\r\n" + kEnd + "\r\n"
                                      << bad(4, "post efter slutposten") << QList<QByteArray>{};
    QTest::newRow("a second end record") << kData + "\n" + kEnd + "\n" + kEnd
                                         << bad(3, "post efter slutposten") << QList<QByteArray>{};
    QTest::newRow("after the end only lines the filter skips")
        << kData + "\n" + kEnd + "\n\nnot a record\n:10400000AA\n"
        << ok << QList<QByteArray>{kData, kEnd};
    // The address filter drops the damaged record at 0x4000 before it is judged, so the file
    // counts as sound.
    QTest::newRow("damaged line above the limit")
        << kData + "\n" + MakeHexRecord(0x4000, 0, "\x01").chopped(1) + "\n" + kEnd << ok
        << QList<QByteArray>{kData, kEnd};
    QTest::newRow("no end record") << kData + "\n" + next << noEnd << QList<QByteArray>{};
    // This end record sits at address 0x4000, which the filter skips, so no end record counts.
    QTest::newRow("end record only above the limit") << kData + "\n:00400001BF\n"
                                                     << noEnd << QList<QByteArray>{};
    QTest::newRow("no line the filter sends")
        << QByteArray("\nnot a record\n:10400000AA\n") << noEnd << QList<QByteArray>{};
    QTest::newRow("empty file") << QByteArray() << noEnd << QList<QByteArray>{};
}

// A damaged file is told when it is chosen: its fault in the status row,
// in red, "&Starta" disabled and "A&vsluta" enabled; nothing is sent, even
// when a run is started all the same. A sound file is sent whole.
void TestUpdate::damagedFileIsNotSent() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QFETCH(QList<QByteArray>, sent);
    // Sound rows expect one information box; any other message marks a damaged file.
    const bool damaged = !message.startsWith(QStringLiteral("information|"));
    QTemporaryDir dir;
    BootPeer peer;
    QPointer<TDownLoadForm> form(NewForm(peer));
    form->LoadProgramFile(WriteFile(dir, text));
    form->show();
    Ui::TDownLoadForm& ui = form->Form();
    QCOMPARE(ui.LabelStatus->text(),
             damaged ? message : QStringLiteral("Programfil laddad, redo för programmering"));
    // A red component above 150 identifies the red status colour.
    QCOMPARE(ui.LabelStatus->palette().color(QPalette::WindowText).red() > 150, damaged);
    QCOMPARE(ui.ButtonStart->isEnabled(), !damaged);
    QVERIFY(ui.ButtonClose->isEnabled());
    bool openAtMessage = false;
    // Records whether the port is still open when the box appears.
    TMessageBox::Override = [&](TMessageBox::TKind kind, const QString& boxText, bool) {
        openAtMessage = form->ApdComPort1->Open();
        shown << KindName(kind) + u'|' + boxText;
        return true;
    };
    peer.Start();
    form->ButtonStartClick();
    if (damaged) {
        QCOMPARE(shown, QStringList());
        QVERIFY(!form->ApdComPort1->Open());
        QCOMPARE(ui.LabelStatus->text(), message);
        QVERIFY(ui.ButtonClose->isEnabled());
        QTest::mouseClick(ui.ButtonClose, Qt::LeftButton);
    } else {
        // A sound file's only box is the finished message, shown while the port is still open.
        QCOMPARE(shown, QStringList{message});
        QVERIFY(openAtMessage);
    }
    QTRY_VERIFY(form.isNull()); // closed after its message, or by "A&vsluta"
    peer.Stop();
    QCOMPARE(peer.Records(), sent);
}

// Each row: how "&Avbryt" is pressed, and how often, while line 1 of five
// is exchanged. The keyboard's mnemonic acts exactly like the mouse: the
// line after the press is still handled, then the loop stops; a second
// press asks for a close, carried out once the run has ended.
void TestUpdate::avbryt_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("presses");
    QTest::newRow("mouse, once") << false << 1;
    QTest::newRow("mouse, twice") << false << 2;
    QTest::newRow("Alt+A, once") << true << 1;
    QTest::newRow("Alt+A, twice") << true << 2;
}

void TestUpdate::avbryt() {
    QFETCH(bool, keyboard);
    QFETCH(int, presses);
    BootPeer peer;
    QPointer<TDownLoadForm> form(NewForm(peer));
    form->FLines = {kData, kData, kData, kData, kEnd};
    form->show();
    // The dialog must be the active window for Alt+A to reach the button's mnemonic.
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    int clicks = 0;
    // Counts clicks, to show that the mnemonic and the mouse both reach the button.
    connect(form->Form().ButtonAvbryt, &QPushButton::clicked, form, [&] { ++clicks; });
    const auto press = [&] {
        for (int i = 0; i < presses; ++i) {
            if (keyboard)
                QTest::keyClick(form.data(), Qt::Key_A, Qt::AltModifier);
            else
                QTest::mouseClick(form->Form().ButtonAvbryt, Qt::LeftButton);
        }
    };
    // Record 1 is the second line. The press is queued to the form's thread because this script
    // runs on the peer's thread.
    peer.Status = [&](int record, const QByteArray& text) {
        if (record == 1) // handled before line 2 is sent
            QMetaObject::invokeMethod(form.data(), press, Qt::QueuedConnection);
        return QByteArray(text.mid(7, 2) == "01" ? "S" : ".");
    };
    peer.Start();
    form->ButtonStartClick();
    QCOMPARE(clicks, presses);
    QCOMPARE(peer.Records().size(), 3);
    QVERIFY(shown.isEmpty());
    if (presses == 2) {
        QTRY_VERIFY(form.isNull()); // closed once the run had ended
        return;
    }
    // A single press only stops the run. The dialog stays open, with A&vsluta enabled and &Avbryt
    // disabled.
    QVERIFY(form->FStop);
    QVERIFY(form->Form().ButtonClose->isEnabled());
    QVERIFY(!form->Form().ButtonAvbryt->isEnabled());
    QVERIFY(form->isVisible());
    form->Form().ButtonClose->click();
    QTRY_VERIFY(form.isNull()); // closed and freed
}

// Each row: whether "&Avbryt" is pressed twice (asking for a close) before
// the first line, whose port then cannot be opened.
void TestUpdate::portThatCannotOpenBreaksTheRunOff_data() {
    QTest::addColumn<bool>("closeAsked");
    QTest::newRow("no close asked") << false;
    QTest::newRow("close asked during the run") << true;
}

void TestUpdate::portThatCannotOpenBreaksTheRunOff() {
    QFETCH(bool, closeAsked);
    QStringList errors;
    // ShowError is put back right after the run, before any check that could fail and return
    // early.
    const auto previous = TDownLoadForm::ShowError;
    TDownLoadForm::ShowError = [&](const QString& message) { errors << message; };
    QPointer<TDownLoadForm> form(new TDownLoadForm);
    form->ApdComPort1->SetComNumber(43); // no device behind it
    form->FAddressLimit = 16384;
    form->FLines = {kData, kEnd};
    form->show();
    // The two clicks are queued, so they run only once events are processed inside
    // ButtonStartClick.
    if (closeAsked)
        QMetaObject::invokeMethod(
            form.data(),
            [&] {
                form->Form().ButtonAvbryt->click();
                form->Form().ButtonAvbryt->click();
            },
            Qt::QueuedConnection);
    form->ButtonStartClick();
    TDownLoadForm::ShowError = previous;
    // The port's own error text goes to ShowError, and no message box is shown.
    QCOMPARE(errors, QStringList{QStringLiteral("ie_BadId - Specified comport doesn't exist")});
    QVERIFY(shown.isEmpty());
    if (closeAsked) {
        QTRY_VERIFY(form.isNull()); // carried out after the run, error and all
        return;
    }
    QVERIFY(form);
    // Without a close request, the run stops with Start and Close disabled and only &Avbryt
    // enabled.
    QVERIFY(!form->Form().ButtonStart->isEnabled());
    QVERIFY(!form->Form().ButtonClose->isEnabled());
    QVERIFY(form->Form().ButtonAvbryt->isEnabled());
    form->Form().ButtonAvbryt->click(); // first press: "A&vsluta" becomes available
    QVERIFY(form->Form().ButtonClose->isEnabled());
    QVERIFY(form->isVisible());
    form->Form().ButtonAvbryt->click(); // second press closes
    QTRY_VERIFY(form.isNull());
}

// Each row: what the boot peer answers to the single line; the status
// shown and the final message box.
void TestUpdate::finalMessages_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("message");
    QTest::newRow("finished") << QByteArray("S") << "Programmering Klar"
                              << QString::fromUtf8(
                                     "information|Programmering Ok!\n\rFör att starta om så skall "
                                     "strömmen slås av och till igen.\n\rSe till att ingen "
                                     "kortslutning av JP3 finns.");
    QTest::newRow("no reply") << QByteArray() << "!!Inget Svar!!"
                              << QString::fromUtf8("error|Programmering Misslyckades!\n\rIngen "
                                                   "kontakt med styrsystemet.\n\rSlå av strömmen "
                                                   "och prova igen.");
    QTest::newRow("echo error")
        << QByteArray("x") << "!!Kommunikations störning!!"
        << QString::fromUtf8("error|Programmering Misslyckades!\n\rKommunikationsstörningar"
                             ". Kontrollera att kabel är ok.\n\rSlå av strömmen och prova "
                             "igen.");
    QTest::newRow("cannot program")
        << QByteArray("F") << QString::fromUtf8("Internt fel i Processor,kan ej bränna")
        << QString::fromUtf8("error|Programmering Misslyckades!\n\rStyrsystemets program går ej "
                             "att uppdatera via PC.\n\rUppdatering kan endast göras genom att "
                             "processorn byts. ");
}

void TestUpdate::finalMessages() {
    QFETCH(QByteArray, status);
    QFETCH(QString, statusText);
    QFETCH(QString, message);
    BootPeer peer;
    QElapsedTimer real;
    real.start();
    // The clock runs ten times faster, so the wait for a missing reply ends quickly.
    SetMillisecondClock([&real] { return std::uint32_t(real.elapsed() * 10 + 5000); });
    QPointer<TDownLoadForm> form(NewForm(peer));
    form->FLines = {kData, kEnd};
    form->show();
    // For the echo error, "x" replaces the "0" at position 3. The other rows send their status as
    // given, and an empty one means no reply.
    if (status == "x")
        peer.Echo = [](int, int position, char c) {
            return position == 3 ? QByteArray("x") : QByteArray(1, c);
        };
    else
        peer.Status = [status](int, const QByteArray&) { return status; };
    peer.Start();
    QString statusAtMessage;
    // Reads the status label at the moment the box appears, so the status must be set before the
    // message.
    TMessageBox::Override = [&](TMessageBox::TKind kind, const QString& text, bool) {
        statusAtMessage = form->Form().LabelStatus->text();
        shown << KindName(kind) + u'|' + text;
        return true;
    };
    form->ButtonStartClick();
    QCOMPARE(shown, QStringList{message});
    QCOMPARE(statusAtMessage, statusText);
    // The first failing line ends it (the peer's thread may note the line a
    // moment after the dialog gave up on it).
    QTRY_COMPARE(peer.Records().size(), 1);
    QTRY_VERIFY(form.isNull()); // the dialog closed after its message
}

// Each row: the file's name (under a temporary folder), its records and
// what the boot loader sends between the echo and the status of each line.
void TestUpdate::dialogKeepsItsSize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("noise");
    // A 32-byte record is 11 + 64 = 75 characters, which makes a long program line.
    const QByteArray record32 = MakeHexRecord(0x100, 0, QByteArray(32, '\x5A'));
    QTest::newRow("32-byte records") << "ny.hex" << record32 << QByteArray();
    QTest::newRow("long reply") << "ny.hex" << kData << QByteArray(600, 'x');
    QTest::newRow("line ends in the reply") << "ny.hex" << kData << QByteArray("\r\n\r\n");
    // Two 200-character path parts make the path far wider than its label.
    QTest::newRow("long file name")
        << QString(200, u'a') + u'/' + QString(200, u'b') + QStringLiteral(".hex") << record32
        << QByteArray();
}

void TestUpdate::dialogKeepsItsSize() {
    QFETCH(QString, name);
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, noise);
    // The size of a fresh dialog, which every later state must keep.
    TDownLoadForm fresh;
    fresh.show();
    const QSize size = fresh.size();

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Creates the nested folders that the long-name row needs.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(record + "\r\n" + record + "\r\n" + kEnd + "\r\n");
    file.close();
    BootPeer peer;
    peer.Status = [noise](int, const QByteArray&) { return noise + '.'; };
    std::unique_ptr<TDownLoadForm> form(NewForm(peer));
    form->LoadProgramFile(path);
    form->show();
    QCOMPARE(form->size(), size);
    // Installed after show, so it collects only the resizes during the run, and there must be
    // none.
    ResizeWatch resizes(form.get());
    peer.Start();
    form->ButtonStartClick();
    QCOMPARE(form->Form().LabelStatus->text(), QStringLiteral("Rad 2 Av 3"));
    QCoreApplication::sendPostedEvents(); // pending layout requests
    QCOMPARE(resizes.Sizes, QList<QSize>{});
    QCOMPARE(form->size(), size);
    // The whole reply is the label's text; what does not fit is elided.
    TElidedLabel* line = form->Form().LabelProgramrad;
    // The label ends with the end record's echo, the noise and ".".
    const QString reply = QString::fromLatin1(kEnd + noise + '.');
    QCOMPARE(line->text(), reply);
    QVERIFY(form->rect().contains(QRect(line->mapTo(form.get(), QPoint()), line->size())));
    QVERIFY(line->fontMetrics().horizontalAdvance(line->ShownText()) <=
            line->contentsRect().width());
    // With 600 characters of noise the text is elided, keeping both its start and its end.
    if (noise.size() > 100) {
        QVERIFY(line->ShownText().contains(u'…'));
        QVERIFY(line->ShownText().startsWith(reply.left(4)));
        QVERIFY(line->ShownText().endsWith(reply.right(4)));
    }
    TElidedLabel* fileName = form->Form().LabelFileName;
    QVERIFY(fileName->fontMetrics().horizontalAdvance(fileName->ShownText()) <=
            fileName->contentsRect().width());
    // The end of the file name stays visible, so its last eight characters remain shown.
    QVERIFY(fileName->ShownText().endsWith(QFileInfo(path).fileName().right(8)));
}

// File names and received characters are shown as they are, never read as
// markup; the received characters are Windows-1252.
void TestUpdate::textIsShownPlain() {
    QTemporaryDir dir;
    // A name that would turn bold if it were read as markup.
    const QString path = dir.filePath(QStringLiteral("<b>ny.hex"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kData + "\r\n" + kEnd + "\r\n");
    file.close();
    BootPeer peer;
    // The status holds markup-like text and two bytes outside ASCII.
    peer.Status = [](int, const QByteArray&) { return QByteArray("<i>\x80\xE5</i>."); };
    std::unique_ptr<TDownLoadForm> form(NewForm(peer));
    form->LoadProgramFile(path);
    form->show();
    QCOMPARE(ShownAs(form->Form().LabelFileName), path);
    peer.Start();
    form->ButtonStartClick();
    const QString reply = QString::fromLatin1(kEnd) + QString::fromUtf8("<i>€å</i>.");
    QCOMPARE(form->Form().LabelProgramrad->text(), reply);
    QCOMPARE(ShownAs(form->Form().LabelProgramrad), reply);
}

void TestUpdate::dialogStartState() {
    TDownLoadForm form;
    Ui::TDownLoadForm& ui = form.Form();
    QCOMPARE(ui.GroupBox1->title(), QStringLiteral("Status"));
    for (QLabel* label :
         std::initializer_list<QLabel*>{ui.LabelFileName, ui.LabelStorlek, ui.LabelStatus})
        QCOMPARE(label->text(), QStringLiteral("???"));
    QVERIFY(ui.LabelStatus->font().bold());
    QCOMPARE(ui.LabelProcent->text(), QStringLiteral("0%"));
    QCOMPARE(ui.LabelProgramrad->text(), QStringLiteral("..."));
    QCOMPARE(ui.ProgressBar1->minimum(), 0);
    QCOMPARE(ui.ProgressBar1->maximum(), 100);
    QCOMPARE(ui.ProgressBar1->value(), 0);
    QCOMPARE(ui.ButtonStart->text(), QStringLiteral("&Starta"));
    QCOMPARE(ui.ButtonAvbryt->text(), QStringLiteral("&Avbryt"));
    QCOMPARE(ui.ButtonClose->text(), QStringLiteral("A&vsluta"));
    QVERIFY(ui.ButtonStart->isEnabled());
    QVERIFY(!ui.ButtonAvbryt->isEnabled());
    QVERIFY(ui.ButtonClose->isEnabled());
    // Port 1 by default, not opened automatically, and closed until a run.
    QCOMPARE(form.ApdComPort1->ComNumber(), quint16(1));
    QVERIFY(!form.ApdComPort1->AutoOpen);
    QVERIFY(!form.ApdComPort1->Open());
    // Neither a close button nor a system menu is requested for the title bar.
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowSystemMenuHint));
    // The program line's background is the button-shadow colour, resolved against the form's
    // palette.
    QCOMPARE(ui.LabelProgramrad->palette().color(QPalette::Window).rgb(),
             ColorToQColor(clBtnShadow, form.palette()).rgb());
}

void TestUpdate::closedDialogFreesItself() {
    QPointer<TDownLoadForm> form(new TDownLoadForm);
    // One line is loaded, as after a file has been chosen.
    form->FLines = {kData};
    form->show();
    QTest::keyClick(form.data(), Qt::Key_Escape); // does not close it
    QVERIFY(form->isVisible());
    form->Form().ButtonClose->click();
    // The QPointer turns null only when the dialog is deleted, so closing must also free it.
    QTRY_VERIFY(form.isNull());
}

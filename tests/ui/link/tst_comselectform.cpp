/*
 * Tests the port prompt TComSelectForm and the text of its entries. Most tests build the form with
 * a function that gives a TPortState for each COM number, plus an optional number of the port just
 * used, so the list is decided without real devices. testOpenDecidesWhatIsListed instead leaves
 * the probing of linked devices to the form. The last test adds and removes network ports through
 * the form and its TNetworkPortDialog, then reads the saved settings back.
 */
#include "tst_comselectform.h"

#include "coresupport.h"
#include "networkports.h"
#include "portnames.h"
#include "tcomselectform.h"
#include "testpty.h"
#include "tnetworkportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QTest>

// Makes TPortState usable as a QTest data column and with QFETCH in entryText.
Q_DECLARE_METATYPE(TPortState)

void TestComSelectForm::layoutAndTexts() {
    TComSelectForm form(nullptr,
                        [](int n) { return n == 2 ? TPortState::Free : TPortState::Missing; });
    QCOMPARE(form.windowTitle(), QStringLiteral("Select Port"));
    const auto* bevel = form.findChild<QFrame*>(QStringLiteral("Bevel1"));
    QVERIFY(bevel);
    QCOMPARE(bevel->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral("The configured serial port is not valid."));
    QCOMPARE(bevel->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
             QStringLiteral("Please choose another port."));
    QVERIFY(!form.PortsComboBox()->isEditable());
    const auto* ok = form.findChild<QPushButton*>(QStringLiteral("OkBtn"));
    const auto* cancel = form.findChild<QPushButton*>(QStringLiteral("AbortBtn"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // OK is the default button, so Return in the dialog can accept it.
    QVERIFY(ok->isDefault());
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
}

void TestComSelectForm::listsExistingPortsInOrder() {
    QList<int> asked;
    TComSelectForm form(nullptr, [&](int n) {
        asked << n;
        return n == 3    ? TPortState::Free
               : n == 17 ? TPortState::Busy
               : n == 50 ? TPortState::NoPermission
                         : TPortState::Missing;
    });
    // The form asks for the state of COM1 through COM50: 50 calls, the first for 1 and the last
    // for 50.
    QCOMPARE(asked.size(), 50);
    QCOMPARE(asked.first(), 1);
    QCOMPARE(asked.last(), 50);
    QComboBox* list = form.PortsComboBox();
    // Missing ports are left out. The busy COM17 and the NoPermission COM50 are listed with their
    // state appended.
    QCOMPARE(list->count(), 3);
    // The number first, the device after it, the state last.
    QCOMPARE(list->itemText(0).section(u' ', 0, 2), QStringLiteral("COM3 – ttyS2"));
    QVERIFY(list->itemText(1).startsWith(QStringLiteral("COM17 – ttyUSB12")));
    QVERIFY(list->itemText(1).endsWith(QStringLiteral(" (upptagen)")));
    QCOMPARE(list->itemText(2), QStringLiteral("COM50 (behörighet saknas)"));
    // COM17 is an adapter but Busy, so it is passed over and the first entry, COM3, is current.
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(form.SelectedComNumber(), 3);
    list->setCurrentIndex(2);
    QCOMPARE(form.SelectedComNumber(), 50);
}

void TestComSelectForm::emptyListSelectsNothing() {
    TComSelectForm form(nullptr, [](int) { return TPortState::Missing; });
    QCOMPARE(form.PortsComboBox()->count(), 0);
    // 0 stands for no choice.
    QCOMPARE(form.SelectedComNumber(), 0);
}

void TestComSelectForm::adapterIsChosenBeforehand_data() {
    QTest::addColumn<QList<int>>("free");
    QTest::addColumn<QList<int>>("busy");
    QTest::addColumn<int>("preferred"); // the port just used, 0 for none
    QTest::addColumn<int>("chosen");
    // COM1 to COM16 are ttyS0 to ttyS15, COM17 on ttyUSB0 and up.
    QTest::newRow("built-in ports and an adapter")
        << QList<int>{1, 2, 17} << QList<int>{} << 0 << 17;
    QTest::newRow("the first of two adapters") << QList<int>{1, 18, 19} << QList<int>{} << 0 << 18;
    QTest::newRow("a busy adapter is passed over")
        << QList<int>{1, 19} << QList<int>{18} << 0 << 19;
    QTest::newRow("only a busy adapter: the first entry")
        << QList<int>{2} << QList<int>{17} << 0 << 2;
    QTest::newRow("no adapter: the first entry") << QList<int>{3, 4} << QList<int>{} << 0 << 3;
    // After a lost line the port just used comes first again, if it is there.
    QTest::newRow("the port just used") << QList<int>{1, 17, 37} << QList<int>{} << 37 << 37;
    // A port just used is chosen even when busy, unlike a busy adapter that was not just used.
    QTest::newRow("the port just used, busy still")
        << QList<int>{1, 17} << QList<int>{37} << 37 << 37;
    // 37 is neither free nor busy, so it is not listed and the choice falls back to the first free
    // adapter, COM17.
    QTest::newRow("the port just used is gone") << QList<int>{1, 17} << QList<int>{} << 37 << 17;
}

// The first free USB or ACM adapter is chosen beforehand: a laptop's
// built-in port usually answers nothing.
void TestComSelectForm::adapterIsChosenBeforehand() {
    QFETCH(QList<int>, free);
    QFETCH(QList<int>, busy);
    QFETCH(int, preferred);
    QFETCH(int, chosen);
    // Any number in neither list is Missing and so not listed.
    TComSelectForm form(
        nullptr,
        [&](int n) {
            return free.contains(n)   ? TPortState::Free
                   : busy.contains(n) ? TPortState::Busy
                                      : TPortState::Missing;
        },
        preferred);
    QCOMPARE(form.SelectedComNumber(), chosen);
}

// The list has the keys: Down chooses the next entry and Return confirms
// it with OK (Down no longer moves to "Cancel").
void TestComSelectForm::keysChooseAndConfirm() {
    TComSelectForm form(nullptr,
                        [](int n) { return n <= 3 ? TPortState::Free : TPortState::Missing; });
    form.show();
    // Key clicks reach the form only once it is shown and active. QTRY_COMPARE waits until the
    // combo box holds the focus, where the keys go.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), form.PortsComboBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(form.SelectedComNumber(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.SelectedComNumber(), 2);
}

// The real test open: a pseudo-terminal is listed; a link to nothing, a link
// to a file that is no serial device and a number without device are not.
void TestComSelectForm::testOpenDecidesWhatIsListed() {
    // No state function is given, so the form probes the linked devices itself. COM42 points at a
    // path that is never created, COM44 at an ordinary temporary file, and 43, 45 and 50 have no
    // link.
    ComLinkFolderScope links;
    TestPty pty;
    QTemporaryFile plain;
    QVERIFY(plain.open());
    QVERIFY(links.Link(41, pty.SlavePath()));
    QVERIFY(links.Link(42, links.Folder() + QStringLiteral("/missing-device")));
    QVERIFY(links.Link(44, plain.fileName()));

    TComSelectForm form;
    QStringList entries;
    for (int i = 0; i < form.PortsComboBox()->count(); ++i)
        entries << form.PortsComboBox()->itemText(i);
    // A pseudo-terminal: the system knows no adapter behind it.
    const QString entry = QStringLiteral("COM41 – %1").arg(pty.SlavePath().mid(5));
    QVERIFY2(entries.contains(entry), qPrintable(entries.join(u',')));
    // The trailing space in "COM%1 " makes the prefix name that number only, not a longer number
    // that starts with it.
    for (int n : {42, 43, 44, 45, 50}) {
        for (const QString& listed : entries)
            QVERIFY2(!listed.startsWith(QStringLiteral("COM%1 ").arg(n)), qPrintable(listed));
    }
    form.PortsComboBox()->setCurrentIndex(int(entries.indexOf(entry)));
    QCOMPARE(form.SelectedComNumber(), 41);
}

void TestComSelectForm::entryText_data() {
    QTest::addColumn<int>("com");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("adapter"); // manufacturer, description, serial number
    QTest::addColumn<TPortState>("state");
    QTest::addColumn<QString>("entry");
    // The adapter columns are manufacturer, description and serial number. Empty ones are left out
    // of the entry.
    const QStringList ftdi{"FTDI", "FT232R USB UART", "A1B2C3D4"};
    QTest::newRow("USB adapter") << 5 << "/dev/ttyUSB0" << ftdi << TPortState::Free
                                 << "COM5 – ttyUSB0 (FTDI FT232R USB UART, serienr A1B2C3D4)";
    QTest::newRow("pseudo-terminal")
        << 37 << "/dev/pts/4" << QStringList{"", "", ""} << TPortState::Free << "COM37 – pts/4";
    QTest::newRow("held by another program")
        << 5 << "/dev/ttyUSB0" << ftdi << TPortState::Busy
        << "COM5 – ttyUSB0 (FTDI FT232R USB UART, serienr A1B2C3D4) (upptagen)";
    QTest::newRow("closed to the user")
        << 1 << "/dev/ttyS0" << QStringList{"", "", ""} << TPortState::NoPermission
        << "COM1 – ttyS0 (behörighet saknas)";
    // When the description already holds the manufacturer's name, only the description is shown.
    QTest::newRow("maker named in the description")
        << 6 << "/dev/ttyUSB1" << QStringList{"Prolific", "Prolific USB-Serial Controller", ""}
        << TPortState::Free << "COM6 – ttyUSB1 (Prolific USB-Serial Controller)";
    QTest::newRow("serial number only") << 21 << "/dev/ttyACM0" << QStringList{"", "", "0042"}
                                        << TPortState::Free << "COM21 – ttyACM0 (serienr 0042)";
}

void TestComSelectForm::entryText() {
    QFETCH(int, com);
    QFETCH(QString, device);
    QFETCH(QStringList, adapter);
    QFETCH(TPortState, state);
    QFETCH(QString, entry);
    // TAdapterInfo is filled in the order of the columns.
    QCOMPARE(PortEntryText(com, device, TAdapterInfo{adapter[0], adapter[1], adapter[2]}, state),
             entry);
}

// The network ports follow the serial ones by name; one added in the
// prompt's dialog is listed and chosen, one removed goes; both are kept in
// the settings for the next start.
void TestComSelectForm::networkPortsAddedAndRemoved() {
    ConfigFolderScope config;
    TNetworkPorts& ports = TNetworkPorts::Instance();
    // TNetworkPorts is one shared instance, so the guard clears it on every way out of the test, a
    // failed check included.
    const auto clear = qScopeGuard([&ports] { ports.Clear(); });
    TNetworkPort first;
    first.Name = QStringLiteral("Stugan");
    first.Host = QStringLiteral("192.168.1.20");
    first.Port = 2000;
    // Add returns the number the port is listed under. It is passed as the port just used, and
    // IsNetworkNumber tells such numbers apart from COM numbers.
    const int stugan = ports.Add(first);
    {
        // Kept by an earlier start.
        QSettings settings(QStringLiteral("glodrik"), QStringLiteral("glodrik"));
        TNetworkPorts::SaveAdded(settings, first);
    }
    TComSelectForm form(
        nullptr, [](int n) { return n == 3 ? TPortState::Free : TPortState::Missing; }, stugan);
    QComboBox* list = form.PortsComboBox();
    // Two entries: the free COM3 and the network port after it.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(1), QString::fromUtf8("Stugan – 192.168.1.20:2000"));
    QCOMPARE(form.SelectedComNumber(), stugan); // the port just used
    auto* remove = form.findChild<QPushButton*>(QStringLiteral("RemoveNetworkBtn"));
    // Remove is enabled only while a network port is current.
    QVERIFY(remove->isEnabled());
    list->setCurrentIndex(0);
    QVERIFY(!remove->isEnabled()); // a serial port is not removed

    // The form is shown so that the dialog opened by Add appears. QTRY_VERIFY waits until the
    // dialog is a visible child of the form.
    form.show();
    form.findChild<QPushButton*>(QStringLiteral("AddNetworkBtn"))->click();
    TNetworkPortDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = form.findChild<TNetworkPortDialog*>()) && dialog->isVisible());
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // OK stays off until a name is given.
    QVERIFY(!ok->isEnabled()); // no name yet
    dialog->findChild<QLineEdit*>(QStringLiteral("Name"))->setText(QStringLiteral("Pannan"));
    dialog->findChild<QLineEdit*>(QStringLiteral("Host"))->setText(QStringLiteral("127.0.0.1"));
    dialog->findChild<QSpinBox*>(QStringLiteral("Port"))->setValue(4001);
    QVERIFY(ok->isEnabled());
    // TLS with a certificate and no key is refused, and said why.
    dialog->findChild<QCheckBox*>(QStringLiteral("Tls"))->setChecked(true);
    dialog->findChild<QLineEdit*>(QStringLiteral("CertFile"))
        ->setText(QStringLiteral("/etc/hostname"));
    QVERIFY(!ok->isEnabled());
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("Problem"))
                ->text()
                .startsWith(QString::fromUtf8("Ange både")));
    // Unchecking TLS makes the entry valid again. The certificate path stays in the field, but the
    // saved port below has no CertFile.
    dialog->findChild<QCheckBox*>(QStringLiteral("Tls"))->setChecked(false);
    ok->click();
    // Accepting lists Pannan after the other two entries and makes it current.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentText(), QString::fromUtf8("Pannan – 127.0.0.1:4001"));
    const int pannan = form.SelectedComNumber();
    QVERIFY(IsNetworkNumber(pannan) && pannan != stugan);

    // Kept: read back as the next start reads them.
    const auto saved = [] {
        TNetworkPorts read;
        QSettings settings(QStringLiteral("glodrik"), QStringLiteral("glodrik"));
        read.Load(settings);
        return read;
    };
    // Both ports are saved: Stugan from the earlier start and Pannan from the dialog.
    QCOMPARE(saved().Numbers().size(), 2);
    const TNetworkPorts kept = saved();
    QCOMPARE(kept.Find(kept.NumberOf(QStringLiteral("Pannan")))->CertFile, QString());

    // Removed in the prompt: gone from the list and the settings.
    list->setCurrentIndex(list->findText(QString::fromUtf8("Stugan – 192.168.1.20:2000")));
    // NumberOf gives 0 for a name it does not hold, so Stugan is gone from the list, the saved
    // settings and the shared instance.
    remove->click();
    QCOMPARE(list->count(), 2);
    QCOMPARE(saved().Numbers().size(), 1);
    QCOMPARE(saved().NumberOf(QStringLiteral("Stugan")), 0);
    QCOMPARE(ports.NumberOf(QStringLiteral("Stugan")), 0);
}

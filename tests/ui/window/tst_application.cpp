#include "tst_application.h"

#include "iconondemand.h"
#include "programicon.h"
#include "testsupport.h"
#include "tmessagebox.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <optional>
#include <stdexcept>

void TestApplication::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full stop added") << "Port saknas"
                                     << "Port saknas.";
    QTest::newRow("full stop kept") << "Port saknas."
                                    << "Port saknas.";
    QTest::newRow("other ending") << "Fel!"
                                  << "Fel!.";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestApplication::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

namespace {

// Collects what the error box would show while it lives.
struct ErrorBoxSpy {
    ErrorBoxSpy() : FPrevious(TGlodrikApplication::ErrorBox) {
        TGlodrikApplication::ErrorBox = [this](const QString& title, const QString& text) {
            shown << title + u'|' + text;
        };
    }
    ~ErrorBoxSpy() { TGlodrikApplication::ErrorBox = FPrevious; }
    QStringList shown;

private:
    std::function<void(const QString&, const QString&)> FPrevious;
};

// An object whose event handler fails.
class FailingObject : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Händelsen misslyckades");
        return QObject::event(event);
    }
};

} // namespace

void TestApplication::guardedHandlerShowsErrorAndProgramGoesOn() {
    ErrorBoxSpy spy;
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        TGlodrikApplication::Guarded([&] {
            ++clicks;
            if (clicks == 1)
                throw std::runtime_error("Det gick inte");
        });
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(spy.shown, QStringList{QStringLiteral("Glodrik|Det gick inte.")});
}

void TestApplication::exceptionLeavingAnEventHandlerIsShown() {
    ErrorBoxSpy spy;
    FailingObject object;
    QEvent event(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&object, &event), false);
    QCOMPARE(spy.shown, QStringList{QString::fromUtf8("Glodrik|Händelsen misslyckades.")});
}

// The program breaks message lines with LF CR; each break is drawn as one,
// in its own boxes and in the error box alike. What the program says stays.
void TestApplication::messageLineBreaksAreSingle() {
    const QString text = QString::fromUtf8("1. Slå av\n\r2. Slå till\n\r3. Klart");
    QStringList drawn;
    const auto readAndClose = [&drawn](QMessageBox* box) {
        drawn << box->text();
        box->accept();
    };
    OnModal<QMessageBox>(readAndClose);
    TMessageBox::Show(TMessageBox::TKind::Information, text);
    QTRY_COMPARE(drawn.size(), 1);
    OnModal<QMessageBox>(readAndClose);
    TGlodrikApplication::ShowException(text);
    QTRY_COMPARE(drawn.size(), 2);
    const QString single = QString::fromUtf8("1. Slå av\n2. Slå till\n3. Klart");
    QCOMPARE(drawn, (QStringList{single, single + u'.'}));
    QCOMPARE(MessageBoxText(QStringLiteral("a\r\nb\n\n\rc")), QStringLiteral("a\r\nb\n\nc"));
}

void TestApplication::iconIsMadeWhenFirstDrawn() {
    int made = 0;
    const QIcon icon = IconOnDemand([&made] {
        ++made;
        return ProgramIcon();
    });
    // Given to a window that is shown offscreen, where no screen asks for it.
    QMainWindow window;
    window.setWindowIcon(icon);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(made, 0);

    // Drawn: the same pixels as the icon made at once, at the same sizes on
    // a screen of twice the pixels too, and made only once, for every copy.
    const QIcon copy = window.windowIcon();
    const QIcon painted = ProgramIcon();
    for (const qreal ratio : {1.0, 2.0})
        for (const int size : {16, 32, 48, 256}) {
            const QPixmap lazy = copy.pixmap(QSize(size, size), ratio);
            const QPixmap direct = painted.pixmap(QSize(size, size), ratio);
            QCOMPARE(lazy.devicePixelRatio(), direct.devicePixelRatio());
            QCOMPARE(lazy.toImage(), direct.toImage());
        }
    QCOMPARE(icon.availableSizes(), painted.availableSizes());
    QCOMPARE(icon.actualSize(QSize(40, 40)), painted.actualSize(QSize(40, 40)));
    QCOMPARE(made, 1);
}

void TestApplication::timeZoneIsReadOnce_data() {
    QTest::addColumn<std::optional<QByteArray>>("before");
    QTest::addColumn<QByteArray>("after");
    // Unset: the system's zone file, named once. Set by the user (a zone, or
    // empty for UTC): left as it is.
    QTest::newRow("unset") << std::optional<QByteArray>() << QByteArray(":/etc/localtime");
    QTest::newRow("a zone") << std::optional<QByteArray>("Europe/Stockholm")
                            << QByteArray("Europe/Stockholm");
    QTest::newRow("empty") << std::optional<QByteArray>("") << QByteArray("");
}

void TestApplication::timeZoneIsReadOnce() {
    QFETCH(std::optional<QByteArray>, before);
    QFETCH(QByteArray, after);
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        QSKIP("this machine has no /etc/localtime");
    const std::optional<QByteArray> kept =
        qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    const auto restore = qScopeGuard([&kept] {
        if (kept)
            qputenv("TZ", *kept);
        else
            qunsetenv("TZ");
    });
    // The local time of an instant before, to compare with after.
    qunsetenv("TZ");
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000);
    const QString localBefore = instant.toLocalTime().toString(Qt::ISODate);
    if (before)
        qputenv("TZ", *before);

    TGlodrikApplication::ReadTimeZoneOnce();
    QVERIFY(qEnvironmentVariableIsSet("TZ"));
    QCOMPARE(qgetenv("TZ"), after);
    if (!before) // the same local time as without TZ
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(instant.toMSecsSinceEpoch())
                     .toLocalTime()
                     .toString(Qt::ISODate),
                 localBefore);
}

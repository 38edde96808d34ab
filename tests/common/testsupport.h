#pragma once

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <type_traits>

#include <memory>

// Sets the default locale for the lifetime of the object.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : FPrevious(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleScope() { QLocale::setDefault(FPrevious); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale FPrevious;
};

// The bytes of a file, or "<unreadable>".
inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates or replaces a file with these bytes.
inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Points an environment variable at a temporary folder for the lifetime of
// the object, and puts back what it was.
class FolderVariableScope {
public:
    explicit FolderVariableScope(const char* name)
        : FName(name), FPrevious(qgetenv(name)), FHadPrevious(qEnvironmentVariableIsSet(name)) {
        qputenv(name, QFile::encodeName(FDir.path()));
    }
    ~FolderVariableScope() {
        if (FHadPrevious)
            qputenv(FName, FPrevious);
        else
            qunsetenv(FName);
    }
    FolderVariableScope(const FolderVariableScope&) = delete;
    FolderVariableScope& operator=(const FolderVariableScope&) = delete;

    QString Path() const { return FDir.path(); }

private:
    const char* FName;
    QTemporaryDir FDir;
    QByteArray FPrevious;
    bool FHadPrevious;
};

// The user's state folder in a temporary folder: where the logs' journals go.
class StateFolderScope : public FolderVariableScope {
public:
    StateFolderScope() : FolderVariableScope("XDG_STATE_HOME") {}
    QString JournalFolder() const { return Path() + QStringLiteral("/glodrik"); }
    // The journals in it, by file name.
    QStringList Files() const { return QDir(JournalFolder()).entryList(QDir::Files, QDir::Name); }
};

inline QLocale SwedishLocale() {
    return QLocale(QLocale::Swedish, QLocale::Sweden);
}
inline QLocale PointLocale() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The locale a data row names: "sv" for Swedish, "en" for a point locale.
inline QLocale LocaleNamed(const QString& name) {
    return name == QLatin1String("sv") ? SwedishLocale() : PointLocale();
}

// What a label shows, as a screen reader gets it: markup in a label's text
// comes out rendered, not as it stands.
inline QString ShownAs(QWidget* label) {
    QAccessibleInterface* shown = label ? QAccessible::queryAccessibleInterface(label) : nullptr;
    return shown ? shown->text(QAccessible::Name) : QString();
}

template <typename Test> int RunTest(int argc, char** argv) {
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// Runs several test classes in one executable; the exit code is non-zero when any failed.
template <typename... Tests> int RunTests(int argc, char** argv) {
    QApplication application(argc, argv);
    int status = 0;
    ((status |= RunTest<Tests>(argc, argv)), ...);
    return status;
}

// Runs `action` on the modal dialog of type T (any modal widget for QWidget)
// as soon as one is shown; the poll timer belongs to `owner` when given.
template <typename T = QWidget>
void OnModal(std::type_identity_t<std::function<void(T*)>> action, QObject* owner = nullptr) {
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            action(modal);
        }
    });
    poll->start(5);
}

// Counts the events of one type that an object receives, from its making
// to its end; watching the application counts those of every object.
class TEventCount : public QObject {
public:
    TEventCount(QObject& watched, QEvent::Type type) : FWatched(&watched), FType(type) {
        watched.installEventFilter(this);
    }
    ~TEventCount() override {
        if (FWatched)
            FWatched->removeEventFilter(this);
    }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == FType)
            ++Count;
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> FWatched;
    QEvent::Type FType;
};

// Answers the message boxes shown from now on, one answer each, in order:
// "Ja", "Nej" and "OK" click that button, "Enter" presses the box's default
// button, "Escape" closes the box, and any other answer clicks the button of
// that text. Each box is recorded as its text and, for a question, the
// default button: "... [Ja]", "... [Nej]", or "... [Avbryt]" for a box of
// buttons of its own. A box beyond the answers is closed with Escape and
// recorded all the same.
class MessageBoxAnswers : public QObject {
public:
    explicit MessageBoxAnswers(QStringList answers) : FAnswers(std::move(answers)) {
        auto* poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, this, [this] { Answer(); });
        poll->start(5);
    }

    QStringList Shown;

    // Every box answered has gone (its own event loop with it).
    bool AllGone() const {
        return std::all_of(FBoxes.begin(), FBoxes.end(),
                           [](const QPointer<QMessageBox>& box) { return box.isNull(); });
    }

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool() || !box->isVisible())
            return;
        box->setProperty("answered", true);
        FBoxes << box;
        QString shown = box->text();
        if (box->button(QMessageBox::Yes)) {
            const bool yes = box->defaultButton() == box->button(QMessageBox::Yes);
            const bool no = box->defaultButton() == box->button(QMessageBox::No);
            shown += yes ? QStringLiteral(" [Ja]") : no ? QStringLiteral(" [Nej]") : QString();
        } else if (box->buttons().size() > 1 && box->defaultButton()) {
            shown += QStringLiteral(" [") + box->defaultButton()->text() + u']';
        }
        Shown << shown;
        const QString answer = FAnswers.isEmpty() ? QString() : FAnswers.takeFirst();
        const QMessageBox::StandardButton standard =
            answer == QLatin1String("Ja")    ? QMessageBox::Yes
            : answer == QLatin1String("Nej") ? QMessageBox::No
            : answer == QLatin1String("OK")  ? QMessageBox::Ok
                                             : QMessageBox::NoButton;
        // A box without the button answered is closed with Escape.
        QAbstractButton* button =
            standard != QMessageBox::NoButton ? box->button(standard) : ButtonOfText(*box, answer);
        if (answer == QLatin1String("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (button)
            button->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    }

    static QAbstractButton* ButtonOfText(const QMessageBox& box, const QString& text) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    QStringList FAnswers;
    QList<QPointer<QMessageBox>> FBoxes;
};

// The rows of a CSV file as Python's csv module reads them (the file opened
// as UTF-8 with its byte-order mark, fields split at `separator`); empty
// when python3 cannot be run.
inline QList<QStringList> ReadCsvWithPython(const QString& path, QChar separator) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QList<QStringList> rows;
    if (python.isEmpty())
        return rows;
    const QString script =
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                       "    rows = list(csv.reader(f, delimiter=sys.argv[2], strict=True))\n"
                       "sys.stdout.write(json.dumps(rows))\n");
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"), script, path, QString(separator)});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        qWarning("python3: %s", reader.readAllStandardError().constData());
        return rows;
    }
    for (const QJsonValue& row : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

inline bool HavePython() {
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
}

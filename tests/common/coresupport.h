#pragma once

// What the tests of the core need, with Qt Core alone: no window, no
// display. The tests of the window take testsupport.h, which adds theirs.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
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

// The user's settings folder in a temporary folder: what the program
// remembers between runs goes there. Made before the first QSettings.
class ConfigFolderScope : public FolderVariableScope {
public:
    ConfigFolderScope() : FolderVariableScope("XDG_CONFIG_HOME") {}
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

// GLODRIK_TEST_CLASS names the one class to run, when set (for working on
// one class of a program with several).
template <typename Test> int RunTest(int argc, char** argv) {
    Test test;
    const QByteArray only = qgetenv("GLODRIK_TEST_CLASS");
    if (!only.isEmpty() && only != test.metaObject()->className())
        return 0;
    return QTest::qExec(&test, argc, argv);
}

// Runs several test classes of the core in one executable, under a core
// application (no display); the exit code is non-zero when any failed.
template <typename... Tests> int RunCoreTests(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int status = 0;
    ((status |= RunTest<Tests>(argc, argv)), ...);
    return status;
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

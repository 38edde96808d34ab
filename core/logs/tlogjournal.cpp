#include "tlogjournal.h"

#include "logfile.h"
#include "logfilereader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString kPrefix = QStringLiteral("glodrik-");

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// A lock that counts only while its process runs, however old it is.
std::unique_ptr<QLockFile> LockOf(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

// Pushes what was written through to the disk, not only to the system.
void Sync(QFile& file) {
#ifdef Q_OS_UNIX
    ::fdatasync(file.handle());
#else
    Q_UNUSED(file);
#endif
}

} // namespace

QString JournalFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/glodrik");
}

TJournalOwner::TJournalOwner() = default;

TJournalOwner::~TJournalOwner() = default; // QLockFile removes its file

QString TJournalOwner::JournalPath(const QString& extension) {
    if (!FLock) {
        const QString folder = JournalFolder();
        if (!QDir().mkpath(folder))
            Fail(QStringLiteral("Cannot create folder %1").arg(folder));
        // A name no journal has: the process number, and a count for a
        // number that an earlier program had too, or a second window.
        static std::atomic<int> next = 0;
        const QString pid = QString::number(QCoreApplication::applicationPid());
        QString base;
        do {
            base = QStringLiteral("%1/%2%3-%4").arg(folder, kPrefix, pid).arg(++next);
        } while (
            !QDir(folder).entryList({QFileInfo(base).fileName() + QStringLiteral(".*")}).isEmpty());
        auto lock = LockOf(base + QStringLiteral(".lock"));
        if (!lock->tryLock(0))
            Fail(QStringLiteral("Cannot create file %1.lock").arg(base));
        FLock = std::move(lock);
        FBase = base;
    }
    return FBase + u'.' + extension;
}

TLogJournal::TLogJournal(TJournalOwner& owner, QString extension)
    : FOwner(owner), FExtension(std::move(extension)) {}

TLogJournal::~TLogJournal() {
    Remove();
}

void TLogJournal::Write(const QStringList& head, const QStringList& rows) {
    Write(head, rows.size(), [&rows](qsizetype row, QByteArray& out) {
        out += LogFileText({rows[row]});
    });
}

void TLogJournal::Write(const QStringList& head, qsizetype rows,
                        const TRowFileWriter::TRowText& rowText) {
    const QByteArray headText = LogFileText(head);
    Replace([&](const QString& path) { TRowFileWriter(path, headText, rows, rowText).WriteAll(); },
            headText.size());
}

void TLogJournal::ReplaceHead(const QStringList& head) {
    if (!FFile.isOpen())
        throw std::logic_error("ReplaceHead: no journal");
    const QString journal = FFile.fileName();
    const QByteArray headText = LogFileText(head);
    // The rows as they are on disk, copied behind the new head.
    Replace([&](const QString& path) { SaveWholeFile(path, headText, journal, FHeadSize); },
            headText.size());
}

void TLogJournal::Adopt(const QString& logFile, qint64 headSize) {
    Replace([&](const QString& path) { SaveWholeFile(path, QByteArray(), logFile, 0); },
            headSize);
}

void TLogJournal::Replace(const std::function<void(const QString& path)>& save,
                          qint64 headSize) {
    const QString path = FOwner.JournalPath(FExtension);
    // The journal open now stays open, and so removable, until its
    // successor is complete in its place.
    save(path);
    FFile.close();
    FHeadSize = headSize;
    FFile.setFileName(path);
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Append))
        Fail(QStringLiteral("Cannot open file %1").arg(path));
    Sync(FFile);
}

void TLogJournal::Append(const QString& line) {
    const QByteArray bytes = LogFileText({line});
    if (FFile.write(bytes) != bytes.size() || !FFile.flush())
        Fail(QStringLiteral("Cannot write file %1").arg(FFile.fileName()));
    Sync(FFile);
}

void TLogJournal::Remove() {
    if (!FFile.isOpen())
        return;
    FFile.close();
    FFile.remove();
}

QString TLogJournal::Keep() {
    FFile.close();
    return KeepLeftJournal({FFile.fileName(), FExtension, QDateTime::currentDateTime(), 0});
}

QList<TLeftJournal> LeftJournals(const QString& folder) {
    QList<TLeftJournal> left;
    const QDir dir(folder);
    const QStringList names = dir.entryList(
        {kPrefix + QStringLiteral("*.Log"), kPrefix + QStringLiteral("*.Seq")}, QDir::Files);
    for (const QString& name : names) {
        const QFileInfo file(dir.filePath(name));
        // A lock that can be taken is stale (or gone): its program has ended.
        auto lock = LockOf(dir.filePath(file.completeBaseName() + QStringLiteral(".lock")));
        if (!lock->tryLock(0))
            continue;
        lock->unlock();
        // The rows that can be restored: up to a bad one, without one cut off.
        qsizetype rows = 0;
        try {
            TLogFileReader reader(file.filePath(),
                                  file.suffix() == QLatin1String("Seq") ? kStateLogLayout
                                                                        : kTempLogLayout,
                                  QLocale());
            reader.SkipUnendedLastLine = true;
            try {
                reader.ReadAll();
            } catch (const std::exception&) {
            }
            rows = reader.Rows();
        } catch (const std::exception&) {
            continue; // unreadable: not offered
        }
        left.append({file.filePath(), file.suffix(), file.lastModified(), rows});
    }
    std::sort(left.begin(), left.end(), [](const TLeftJournal& a, const TLeftJournal& b) {
        return a.LastWritten < b.LastWritten;
    });
    return left;
}

QString KeepLeftJournal(const TLeftJournal& journal) {
    const QFileInfo file(journal.Path);
    const QString name =
        (journal.Extension == QLatin1String("Seq") ? QStringLiteral("Sekvenslogg ")
                                                   : QStringLiteral("Temperaturlogg ")) +
        journal.LastWritten.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString target = file.dir().filePath(name + u'.' + journal.Extension);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = file.dir().filePath(
            QStringLiteral("%1 (%2).%3").arg(name).arg(n).arg(journal.Extension));
    if (!QFile::rename(journal.Path, target))
        Fail(QStringLiteral("Cannot create file %1").arg(target));
    return target;
}

#include "dayarchive.h"

#include "csvfile.h"
#include "eventlines.h"
#include "logfile.h"
#include "safefile.h"

#include <QDir>
#include <QRegularExpression>

#include <stdexcept>
#include <unistd.h>

namespace {

const QStringList& CsvTitles() {
    static const QStringList titles = [] {
        QStringList all;
        for (const LogLayout* layout : {&kTempLogLayout, &kStateLogLayout})
            for (const char* title : layout->SeriesTitles)
                all << QString::fromUtf8(title);
        return all;
    }();
    return titles;
}

[[noreturn]] void CannotWrite(const QString& path) {
    throw std::runtime_error(QStringLiteral("Cannot write file %1").arg(path).toStdString());
}

} // namespace

// One file of the day, open for appending. A file that is not there yet
// begins whole with its head; one that is keeps what it holds up to its
// last complete line.
class TDayArchive::TDayFile {
public:
    TDayFile(const QString& path, const QByteArray& head) : FFile(path) {
        if (!QFile::exists(path))
            SaveWholeFile(path, head);
        // Unbuffered: a row that cannot be written is not kept to go out
        // later, after the rows of the files written meanwhile.
        if (!FFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            CannotWrite(path);
        DropCutRow();
        if (!FFile.seek(FFile.size()))
            CannotWrite(path);
    }

    // The data rows the file holds (lines after the head's `headLines`).
    qsizetype Lines() {
        FFile.seek(0);
        qsizetype lines = 0;
        while (!FFile.atEnd()) {
            const QByteArray block = FFile.read(1 << 16);
            lines += block.count('\n');
        }
        return lines;
    }

    qint64 Size() const { return FFile.size(); }
    // Back to `size`, as far as it goes: a row the other files lack is taken out.
    void Truncate(qint64 size) { FFile.resize(size); }

    void Append(const QByteArray& bytes) {
        if (FFile.write(bytes) != bytes.size() || !FFile.flush())
            CannotWrite(FFile.fileName());
        ::fdatasync(FFile.handle());
    }

private:
    // A row the program was writing when it stopped ends without its line
    // end; it is dropped, so the next row does not join it.
    void DropCutRow() {
        const qint64 size = FFile.size();
        const qint64 tail = std::min<qint64>(size, 4096);
        FFile.seek(size - tail);
        const QByteArray end = FFile.read(tail);
        if (end.isEmpty() || end.endsWith('\n'))
            return;
        const qsizetype lastLine = end.lastIndexOf('\n');
        if (!FFile.resize(lastLine < 0 ? size - tail : size - tail + lastLine + 1))
            CannotWrite(FFile.fileName());
    }

    QFile FFile;
};

TDayArchive::TDayArchive(QString folder, int keepDays, const TProcessImage& image, TClock clock)
    : FFolder(std::move(folder)), FKeepDays(keepDays), FImage(image), FClock(std::move(clock)),
      FLocale(QLocale::Swedish, QLocale::Sweden) {
    if (!FClock)
        FClock = [] { return QDateTime::currentDateTime(); };
}

TDayArchive::~TDayArchive() = default;

QString TDayArchive::PathOf(QDate day, const QString& extension) const {
    return QDir(FFolder).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + u'.' + extension);
}

void TDayArchive::BeginDay(const QDateTime& now) {
    FLog.reset();
    FSeq.reset();
    FCsv.reset();
    if (!QDir().mkpath(FFolder))
        CannotWrite(FFolder);
    FDay = QDate();
    // The old days go first: on a full disk that may be what makes room.
    RemoveOld();
    const QDate day = now.date();
    const QByteArray head = LogFileText(
        LogFileLines(LoggHeaderLines(FImage, QStringLiteral("!"), now, FLocale), {}, {}, FLocale));
    FLog = std::make_unique<TDayFile>(PathOf(day, QStringLiteral("Log")), head);
    FSeq = std::make_unique<TDayFile>(PathOf(day, QStringLiteral("Seq")), head);
    FCsv = std::make_unique<TDayFile>(PathOf(day, QStringLiteral("csv")),
                                      CsvHead(CsvTitles(), FLocale));
    FCsvRows = FCsv->Lines() - 1;
    FDay = day;
}

void TDayArchive::Record(const std::array<double, 4>& temperature,
                         const std::array<double, 6>& sequence) {
    const QDateTime now = FClock();
    if (now.date() != FDay || !FLog)
        BeginDay(now);
    std::array<double, 10> both{};
    std::copy(temperature.begin(), temperature.end(), both.begin());
    std::copy(sequence.begin(), sequence.end(), both.begin() + 4);
    QByteArray row;
    AppendCsvRow(row, now, FCsvRows, both, FLocale);
    const std::array<TDayFile*, 3> files{FLog.get(), FSeq.get(), FCsv.get()};
    const std::array<qint64, 3> sizes{FLog->Size(), FSeq->Size(), FCsv->Size()};
    try {
        FLog->Append(LogFileText({LogDataRow(temperature, FLocale)}));
        FSeq->Append(LogFileText({LogDataRow(sequence, FLocale)}));
        FCsv->Append(row);
    } catch (...) {
        // The row goes into all three files or none (a full disk): the
        // files are cut back to before it, so the day's files stay row for
        // row alike, and taken up afresh at the next row.
        for (size_t i = 0; i < files.size(); ++i)
            files[i]->Truncate(sizes[i]);
        FLog.reset();
        FSeq.reset();
        FCsv.reset();
        throw;
    }
    ++FCsvRows;
}

void TDayArchive::RecordEvent(const TEvent& event) {
    const QDate day = event.Time.toLocalTime().date();
    if (!FEvents || day != FEventDay) {
        FEvents.reset();
        if (!QDir().mkpath(FFolder))
            CannotWrite(FFolder);
        FEvents = std::make_unique<TDayFile>(PathOf(day, QStringLiteral("Evt")), QByteArray());
        FEventDay = day;
    }
    const qint64 size = FEvents->Size();
    try {
        FEvents->Append(LogFileText({EventLine(event)}));
    } catch (...) {
        FEvents->Truncate(size);
        FEvents.reset();
        throw;
    }
}

void TDayArchive::RemoveOld() {
    static const QRegularExpression dayFile(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})\\.(Log|Seq|csv|Evt)$"));
    const QDate oldestKept = FClock().date().addDays(-FKeepDays);
    QDir folder(FFolder);
    for (const QString& name : folder.entryList(QDir::Files)) {
        const auto match = dayFile.match(name);
        if (!match.hasMatch())
            continue;
        const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid() && day < oldestKept)
            folder.remove(name);
    }
}

/*
 * Fills service report content with many events and parameters, renders it with ServiceReportPdf,
 * and reads each page's text through the pdftotext tool. PdfPages writes the PDF to a temporary
 * folder, runs pdftotext with -layout, and splits the output on form feeds. The test requires
 * every page to carry its "Sida i av n" number and the head line. Every page with event rows must
 * show the table's column header above them. Every word of the figure headings must appear
 * somewhere in the text.
 */
#include "tst_servicereport.h"

#include "teventspage.h"
#include "tservicereport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The text of each page of a PDF, as pdftotext lays it out.
QStringList PdfPages(const QByteArray& pdf) {
    // The folder and its file are removed when this function returns, after pdftotext has finished
    // reading the file.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rapport.pdf"));
    QFile file(path);
    // A failed write gives no pages, which then fails the page-count check.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    QProcess text;
    // The output "-" sends the text to standard output. -layout keeps a table row's columns on one
    // line, so the header regex can match across them.
    text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
               {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most 30 seconds. Whatever output exists by then is read.
    text.waitForFinished(30000);
    QString all = QString::fromUtf8(text.readAllStandardOutput());
    // The fonts' ligatures, as the words are typed.
    all.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    // A trailing form feed leaves an empty last piece. It is dropped so that the list has one
    // entry per page.
    QStringList pages = all.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

void TestServiceReport::pagesAreNumberedAndTablesKeepTheirHeader() {
    // Skips rather than fails when the tool is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    TServiceReportContent content;
    content.Made = QDateTime(QDate(2026, 12, 13), QTime(15, 40, 0));
    content.Version = QStringLiteral("Kolvo 1.07");
    content.Port = QStringLiteral("COM37");
    content.Customer = QStringLiteral("Anna Berg");
    content.ConnectedSince = content.Made.addSecs(-3600);
    // 24 parameters and 200 alarms, one every 10 seconds starting an hour before the report time.
    for (int i = 0; i < 24; ++i)
        content.Parameters.append({QStringLiteral("Parameter %1").arg(i), QStringLiteral("s"),
                                   QStringLiteral("1"), QStringLiteral("1")});
    // Enough events for the table to run over three pages or more.
    for (int i = 0; i < 200; ++i) {
        TEvent event;
        event.Time = content.ConnectedSince.addSecs(i * 10);
        event.Type = TEventType::Larm;
        event.Text = QStringLiteral("Larm: Maxtemperatur %1").arg(i);
        content.Events.append(event);
    }
    content.FileEvents = 7;
    content.FigureColumns = BurnerFigureColumns();
    QStringList figures(content.FigureColumns.size(), QStringLiteral("0"));
    figures[0] = QStringLiteral("Sedan anslutning");
    content.Figures = {figures, figures};
    content.Figures[1][0] = QStringLiteral("2026-12-13 15:00");

    const QByteArray pdf = ServiceReportPdf(content);
    // When the variable is set, a copy of the PDF is kept at the path it names, so it can be
    // looked at by eye.
    if (!qEnvironmentVariableIsEmpty("GLODRIK_KEEP_REPORT")) {
        QFile kept(qEnvironmentVariable("GLODRIK_KEEP_REPORT"));
        if (kept.open(QIODevice::WriteOnly))
            kept.write(pdf);
    }
    const QStringList pages = PdfPages(pdf);
    // At least four pages, three or more of which must hold event rows, as checked below.
    QVERIFY(pages.size() >= 4);
    const QString head = QString::fromUtf8("Servicerapport – Anna Berg – 2026-12-13 15:40");
    int pagesWithEvents = 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString& page = pages[i];
        // Page i+1 of pages.size(); for example, the second of five pages must read "Sida 2 av 5".
        QVERIFY2(page.contains(QStringLiteral("Sida %1 av %2").arg(i + 1).arg(pages.size())),
                 qPrintable(page));
        QVERIFY2(page.contains(head), qPrintable(page));
        if (!page.contains(QStringLiteral("Larm: Maxtemperatur")))
            continue;
        ++pagesWithEvents;
        // The event rows of each page stand under the table's header.
        const qsizetype header = page.indexOf(QRegularExpression(
            QString::fromUtf8("Tid\\s+Typ\\s+Händelse")));
        QVERIFY2(header >= 0, qPrintable(page));
        // The first header match must come before the first event row on the same page.
        QVERIFY(header < page.indexOf(QStringLiteral("Larm: Maxtemperatur")));
    }
    QVERIFY(pagesWithEvents >= 3);
    const QString all = pages.join(u'\n');
    // The first column is skipped. Each word of every other heading is looked for anywhere in the
    // text, so a heading split over lines still passes.
    for (const QString& heading : BurnerFigureColumns().mid(1))
        for (const QString& word : heading.split(u' '))
            QVERIFY2(all.contains(word), qPrintable(word));
    // Matches FileEvents = 7 set above.
    QVERIFY(all.contains(QString::fromUtf8("7 händelser lästa från loggfiler")));
    // The connection start is one hour before the report time, as ConnectedSince was set.
    QVERIFY(all.contains(QString::fromUtf8("gäller anslutningen från 2026-12-13 14:40:00")));
}

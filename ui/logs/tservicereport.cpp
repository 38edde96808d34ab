/*
 * Builds the service report as a PDF held in memory. The text part is written as HTML, laid out by
 * a QTextDocument sized to the page body and painted a page at a time; each log then gets a page
 * of its own drawn straight with the painter. The page total is known before painting starts (the
 * document's pages plus one per log), so every page frame can show "Sida n av m". The helpers only
 * build HTML strings or draw the frame; ServiceReportPdf ties them together and throws when the
 * painter cannot begin on the writer.
 */
#include "tservicereport.h"

#include "tchart.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <stdexcept>

namespace {

// Every text from the content passes through here before it enters the HTML, so a "<" or "&" in a
// name prints as written rather than as markup.
QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString Row(const QStringList& cells, bool header = false, bool marked = false,
            bool firstWhole = true) {
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    QString row =
        marked ? QStringLiteral("<tr style=\"background-color:#ffe680\">") : QStringLiteral("<tr>");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        row += u'<' + tag;
        // The first cell names the row and stays on one line where room allows.
        if (i == 0 && firstWhole)
            row += QStringLiteral(" style=\"white-space:nowrap\"");
        row += u'>' + Escaped(cells[i]) + QStringLiteral("</") + tag + u'>';
    }
    return row + QStringLiteral("</tr>");
}

// A table whose header row is repeated on every page it runs over; `size`
// is its font size in points. With `firstWhole` off the first column may
// wrap too, leaving the other columns room for their headings' words.
QString Table(const QStringList& header, const QList<QStringList>& rows,
              const QList<bool>& marked = {}, double size = 9, bool firstWhole = true) {
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                                  "width=\"100%\" style=\"font-size:%1pt\">")
                       .arg(size);
    // The header row sits in thead, which is what makes it repeat on every page the table runs
    // over.
    html += QStringLiteral("<thead>") + Row(header, true, false, firstWhole) +
            QStringLiteral("</thead>");
    for (qsizetype i = 0; i < rows.size(); ++i)
        html += Row(rows[i], false, i < marked.size() && marked[i], firstWhole);
    return html + QStringLiteral("</table>");
}

QString Stamp(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Facts(const TServiceReportContent& c) {
    QStringList lines;
    const auto add = [&lines](const char* caption, const QString& value) {
        // Values are trimmed and blank ones are left out with their caption; an invalid Made
        // stamps as an empty string and drops its line too.
        if (!value.trimmed().isEmpty())
            lines << QString::fromUtf8(caption) + Escaped(value.trimmed());
    };
    add("Kund: ", c.Customer);
    add("Anläggning: ", c.Site);
    add("Tekniker: ", c.Technician);
    add("Datum och tid: ", Stamp(c.Made));
    add("Styrningens version: ", c.Version);
    add("Port: ", c.Port);
    return QStringLiteral("<p>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

// The connection the first reads and the burner's figures cover.
QString ConnectionNote(const TServiceReportContent& c) {
    // An invalid ConnectedSince means no connection in this run.
    if (!c.ConnectedSince.isValid())
        return QString::fromUtf8("<p>Ingen anslutning under körningen: inga värden avlästa.</p>");
    return QString::fromUtf8("<p>Först avlästa värden och brännarens siffror gäller anslutningen "
                             "från %1.</p>")
        .arg(Escaped(Stamp(c.ConnectedSince)));
}

QString Html(const TServiceReportContent& c) {
    QString html = QStringLiteral("<html><body style=\"font-size:9pt\">");
    html += QStringLiteral("<h2>Servicerapport</h2>");
    html += Facts(c);
    html += ConnectionNote(c);

    html += QStringLiteral("<h3>Parametrar</h3>");
    QList<QStringList> parameters;
    QList<bool> changed;
    bool waiting = false;
    for (const TServiceReportContent::TParameter& p : c.Parameters) {
        // A waiting row counts as changed even when First equals Now, unless it is a counter.
        const QString now =
            p.Waiting ? p.Now + QString::fromUtf8(" (väntar på att skickas)") : p.Now;
        parameters << QStringList{p.Name, p.Unit, p.First, now};
        changed << p.Changed();
        // One waiting row anywhere adds the closing sentence once.
        waiting = waiting || p.Waiting;
    }
    html += Table({QStringLiteral("Parameter"), QStringLiteral("Enhet"),
                   QString::fromUtf8("Först avläst"), QStringLiteral("Nu")},
                  parameters, changed);
    html += QString::fromUtf8("<p>Ändrade rader är markerade; drifttiden räknas av styrningen "
                              "själv och markeras inte.");
    if (waiting)
        html += QString::fromUtf8(" Ett värde som väntar på att skickas har styrningen ännu inte "
                                  "fått.");
    html += QStringLiteral("</p>");

    html += QString::fromUtf8("<h3>Händelser</h3>");
    // Example: 50 events shown and 120 older ones left out read "De 50 senaste händelserna; 120
    // äldre finns inte med."
    if (c.EventsLeftOut > 0)
        html += QString::fromUtf8("<p>De %1 senaste händelserna; %2 äldre finns inte med.</p>")
                    .arg(c.Events.size())
                    .arg(c.EventsLeftOut);
    QList<QStringList> events;
    for (const TEvent& event : c.Events)
        events << QStringList{Stamp(event.Time), EventTypeName(event.Type), event.Text};
    // With no events a sentence takes the place of the table.
    if (events.isEmpty())
        html += QString::fromUtf8("<p>Inga händelser.</p>");
    else
        html += Table({QStringLiteral("Tid"), QStringLiteral("Typ"), QString::fromUtf8("Händelse")},
                      events);
    if (c.FileEvents > 0)
        html += QString::fromUtf8("<p>%1 händelser lästa från loggfiler hör inte till det här "
                                  "besöket och finns inte med.</p>")
                    .arg(c.FileEvents);

    html += QString::fromUtf8("<h3>Brännaren</h3>");
    // Ten columns across a portrait page: small, and the rows' names
    // wrapping, for every heading's words to stand whole.
    html += Table(c.FigureColumns, c.Figures, {}, 7, false);
    return html + QStringLiteral("</body></html>");
}

// The head line of every page and its number, in the page's margins.
void PageFrame(QPainter& painter, const QRectF& sheet, const QRectF& body, const QString& head,
               int page, int pages, const QPaintDevice& device) {
    // save and restore keep the frame's font and pen from reaching the body painted after it.
    painter.save();
    QFont font = painter.font();
    font.setPointSizeF(8);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &device);
    // The head line's baseline sits one line height above the body, inside the 20 mm top margin.
    const double headBase = body.top() - metrics.height();
    painter.drawText(QPointF(body.left(), headBase),
                     metrics.elidedText(head, Qt::ElideRight, body.width()));
    const QString number = QStringLiteral("Sida %1 av %2").arg(page).arg(pages);
    // The footer's baseline lies halfway down the bottom margin, lowered by half the ascent so the
    // text sits about centred there; at 300 dpi the 18 mm margin is about 212.6 dots, so the
    // baseline is about 106.3 dots plus half the ascent below the body.
    const double footBase = body.bottom() + (sheet.bottom() - body.bottom()) / 2 + metrics.ascent() / 2;
    // Right-aligned to the body's right edge.
    painter.drawText(QPointF(body.right() - metrics.horizontalAdvance(number), footBase), number);
    painter.restore();
}

} // namespace

QString ServiceReportFileName(const QDate& date) {
    // The ISO date gives "yyyy-MM-dd", so report names sort by date.
    return QStringLiteral("Servicerapport ") + date.toString(Qt::ISODate) + QStringLiteral(".pdf");
}

QString ServiceReportHead(const TServiceReportContent& content) {
    QStringList parts{QStringLiteral("Servicerapport")};
    if (!content.Customer.trimmed().isEmpty())
        parts << content.Customer.trimmed();
    if (!content.Site.trimmed().isEmpty())
        parts << content.Site.trimmed();
    // The date and time always come last, whatever else is left out.
    parts << content.Made.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return parts.join(QString::fromUtf8(" – "));
}

QByteArray ServiceReportPdf(const TServiceReportContent& content) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer writes into `bytes` through the buffer; the PDF is complete only after
    // painter.end().
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Servicerapport"));
    writer.setCreator(QStringLiteral("Glodrik"));
    writer.setResolution(300);
    // The whole sheet is painted: the head line and the page number stand
    // in the margins around the body.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("the report cannot be started");
    // Dots per millimetre: 300 / 25.4, about 11.81.
    const double mm = writer.resolution() / 25.4;
    const QRectF sheet(0, 0, writer.width(), writer.height());
    // Margins of 15 mm at the sides, 20 mm at the top and 18 mm at the bottom leave an A4 body of
    // 180 by 259 mm.
    const QRectF body = sheet.adjusted(15 * mm, 20 * mm, -15 * mm, -18 * mm);
    const QString head = ServiceReportHead(content);

    // The text, page by page.
    QTextDocument document;
    // Laying out for the writer makes the document's units the writer's dots, the same units as
    // `body`.
    document.documentLayout()->setPaintDevice(&writer);
    document.setPageSize(body.size());
    document.setHtml(Html(content));
    // Pages of body height are counted here, before anything is painted, so the total can go into
    // every frame.
    const int textPages = document.pageCount();
    // Example: 3 text pages and 2 logs give 5 pages in all.
    const int pages = textPages + int(content.Logs.size());
    for (int i = 0; i < textPages; ++i) {
        // The first page exists from begin(), so a new page is started only between pages.
        if (i > 0)
            writer.newPage();
        PageFrame(painter, sheet, body, head, i + 1, pages, writer);
        painter.save();
        // Shifting up by i body heights brings the slice from body.height()*i to
        // body.height()*(i+1) to the body's top, and the clip rectangle paints only that slice;
        // for i = 1 the slice from one to two body heights lands on the second page.
        painter.translate(body.left(), body.top() - body.height() * i);
        document.drawContents(&painter, QRectF(0, body.height() * i, body.width(), body.height()));
        painter.restore();
    }

    // Each chart on a page of its own, the body's width, with its free text.
    int page = textPages;
    for (const TServiceReportContent::TLogPart& log : content.Logs) {
        writer.newPage();
        PageFrame(painter, sheet, body, head, ++page, pages, writer);
        painter.save();
        painter.translate(body.topLeft());
        QFont heading = painter.font();
        heading.setPointSizeF(12);
        heading.setBold(true);
        painter.setFont(heading);
        const QFontMetricsF metrics(heading, &writer);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, metrics.ascent()), log.Name);
        // The chart starts one and a half heading lines below the page's top.
        const double top = metrics.height() * 1.5;
        const double width = body.width();
        // Without a chart the free text still starts below this default height: 0.6 of the width,
        // 108 mm on a 180 mm body.
        double height = width * 0.6;
        if (log.Chart) {
            // Room left under it for a few lines of its free text.
            height = log.Chart->PrintedHeight(width, body.height() * 0.7, writer);
            log.Chart->PaintVector(painter, QRectF(0, top, width, height), writer);
        }
        if (!log.FreeText.trimmed().isEmpty()) {
            QTextDocument text;
            text.documentLayout()->setPaintDevice(&writer);
            // The free text keeps the painter's font family at 9 points.
            text.setDefaultFont(QFont(painter.font().family(), 9));
            text.setPlainText(log.FreeText);
            text.setTextWidth(width);
            // The free text starts one heading line below the chart; the clip limits it to what is
            // left of the body, so text running further does not print.
            painter.translate(0, top + height + metrics.height());
            text.drawContents(&painter,
                              QRectF(0, 0, width, body.height() - top - height - metrics.height()));
        }
        painter.restore();
    }
    painter.end();
    return bytes;
}

#include "tservicereport.h"

#include "tchart.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <stdexcept>

namespace {

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString Row(const QStringList& cells, bool header = false, bool marked = false) {
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    QString row =
        marked ? QStringLiteral("<tr style=\"background-color:#ffe680\">") : QStringLiteral("<tr>");
    // The first cell names the row and stays on one line.
    for (qsizetype i = 0; i < cells.size(); ++i)
        row += u'<' + tag +
               (i == 0 ? QStringLiteral(" style=\"white-space:nowrap\">") : QStringLiteral(">")) +
               Escaped(cells[i]) + QStringLiteral("</") + tag + u'>';
    return row + QStringLiteral("</tr>");
}

QString Table(const QStringList& header, const QList<QStringList>& rows,
              const QList<bool>& marked = {}) {
    QString html =
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    html += Row(header, true);
    for (qsizetype i = 0; i < rows.size(); ++i)
        html += Row(rows[i], false, i < marked.size() && marked[i]);
    return html + QStringLiteral("</table>");
}

QString Html(const TServiceReportContent& c) {
    const QString stamp = c.Made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString html = QStringLiteral("<html><body style=\"font-size:9pt\">");
    html += QStringLiteral("<h2>Servicerapport</h2>");
    html += QStringLiteral("<p>Datum och tid: ") + Escaped(stamp) +
            QStringLiteral("<br>Styrningens version: ") + Escaped(c.Version) +
            QStringLiteral("<br>Port: ") + Escaped(c.Port) + QStringLiteral("</p>");

    html += QStringLiteral("<h3>Parametrar</h3>");
    QList<QStringList> parameters;
    QList<bool> changed;
    for (const TServiceReportContent::TParameter& p : c.Parameters) {
        parameters << QStringList{p.Name, p.First, p.Now};
        changed << (p.First != p.Now);
    }
    html += Table(
        {QStringLiteral("Parameter"), QString::fromUtf8("Först avläst"), QStringLiteral("Nu")},
        parameters, changed);
    html += QStringLiteral("<p>Ändrade rader är markerade.</p>");

    html += QString::fromUtf8("<h3>Händelser</h3>");
    if (c.EventsLeftOut > 0)
        html += QString::fromUtf8("<p>De %1 senaste händelserna; %2 äldre finns inte med.</p>")
                    .arg(c.Events.size())
                    .arg(c.EventsLeftOut);
    QList<QStringList> events;
    for (const TEvent& event : c.Events)
        events << QStringList{event.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              EventTypeName(event.Type), event.Text};
    if (events.isEmpty())
        html += QString::fromUtf8("<p>Inga händelser.</p>");
    else
        html += Table({QStringLiteral("Tid"), QStringLiteral("Typ"), QString::fromUtf8("Händelse")},
                      events);

    html += QString::fromUtf8("<h3>Brännaren</h3>");
    html += Table(c.FigureColumns, c.Figures);
    return html + QStringLiteral("</body></html>");
}

} // namespace

QString ServiceReportFileName(const QDate& date) {
    return QStringLiteral("Servicerapport ") + date.toString(Qt::ISODate) + QStringLiteral(".pdf");
}

QByteArray ServiceReportPdf(const TServiceReportContent& content) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Servicerapport"));
    writer.setCreator(QStringLiteral("Glodrik"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("the report cannot be started");
    const QRectF page(0, 0, writer.width(), writer.height());

    // The text, page by page.
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    document.setPageSize(page.size());
    document.setHtml(Html(content));
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -page.height() * i);
        document.drawContents(&painter, QRectF(0, page.height() * i, page.width(), page.height()));
        painter.restore();
    }

    // Each chart on a page of its own, the full width, with its free text.
    for (const TServiceReportContent::TLogPart& log : content.Logs) {
        writer.newPage();
        QFont heading = painter.font();
        heading.setPointSizeF(12);
        heading.setBold(true);
        painter.setFont(heading);
        const QFontMetricsF metrics(heading, &writer);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, metrics.ascent()), log.Name);
        const double top = metrics.height() * 1.5;
        const double width = page.width();
        double height = width * 0.6;
        if (log.Chart) {
            const QSize shown = log.Chart->size();
            if (shown.width() > 0 && shown.height() > 0)
                height = std::min(page.height() * 0.6, width * shown.height() / shown.width());
            log.Chart->PaintVector(painter, QRectF(0, top, width, height), writer);
        }
        if (!log.FreeText.trimmed().isEmpty()) {
            QTextDocument text;
            text.documentLayout()->setPaintDevice(&writer);
            text.setDefaultFont(QFont(painter.font().family(), 9));
            text.setPlainText(log.FreeText);
            text.setTextWidth(width);
            painter.save();
            painter.translate(0, top + height + metrics.height());
            text.drawContents(&painter,
                              QRectF(0, 0, width, page.height() - top - height - metrics.height()));
            painter.restore();
        }
    }
    painter.end();
    return bytes;
}

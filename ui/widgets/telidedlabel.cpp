/*
 * Paints a QLabel's text itself, on one line and shortened to the width the layout gives, while
 * text() keeps the whole string. ShownText does the cleaning and eliding that paintEvent draws,
 * and the size hints ignore the text, so a long text never widens the dialog.
 */
#include "telidedlabel.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void TElidedLabel::SetElideMode(Qt::TextElideMode mode) {
    FElideMode = mode;
    update();
}

QRect TElidedLabel::TextRect() const {
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString TElidedLabel::ShownText() const {
    QString line = text();
    // Line breaks and other control characters become spaces before eliding, so the shortened text
    // stays on one line.
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return fontMetrics().elidedText(line, FElideMode, TextRect().width());
}

QSize TElidedLabel::minimumSizeHint() const {
    ensurePolished();
    const QMargins frame = contentsMargins();
    const int m = 2 * margin();
    const QFontMetrics metrics = fontMetrics();
    // Wide enough for "M…M" plus frame and margins, a trace of both ends around the ellipsis.
    return QSize(metrics.horizontalAdvance(QStringLiteral("M…M")) + frame.left() + frame.right() +
                     m,
                 metrics.height() + frame.top() + frame.bottom() + m);
}

QSize TElidedLabel::sizeHint() const {
    return minimumSizeHint();
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    // Mirrors left and right alignment for a right-to-left layout.
    const int align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, TextRect(), align | Qt::TextSingleLine, palette(), isEnabled(),
                          ShownText(), foregroundRole());
}

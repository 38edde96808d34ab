#include "steadylabels.h"

#include "ttransaction.h"

#include <QLabel>
#include <QLayout>

#include <algorithm>

namespace {

// The layout among `layout` and those nested in it that holds `widget`.
QLayout* LayoutHolding(QLayout* layout, const QWidget& widget) {
    if (!layout)
        return nullptr;
    if (layout->indexOf(&widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* found = LayoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

// The label is given a fixed size: the width of its widest text and the
// height of a line. A label whose size cannot change does not ask its
// layout to be worked out again when its text changes, which the frame
// label would otherwise do with every transaction. It stands centred in its
// row, where its text stood before.
void ReserveWidth(QLabel& label, const QStringList& texts) {
    const QFontMetrics metrics = label.fontMetrics();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const QMargins margins = label.contentsMargins();
    label.setFixedSize(widest + margins.left() + margins.right() + 2 * label.margin() + 2,
                       label.sizeHint().height());
    if (QWidget* parent = label.parentWidget())
        if (QLayout* layout = LayoutHolding(parent->layout(), label))
            layout->setAlignment(&label,
                                 (label.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

// The character of `set` that takes the most room.
QChar Widest(const QFontMetrics& metrics, const QString& set) {
    QChar widest = set.front();
    for (const QChar c : set)
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    return widest;
}

} // namespace

void KeepStatusLabelsSteady(QLabel& frame, QLabel& rate, QLabel& photoCell,
                            const QByteArray& codes) {
    // A write frame is the longest: blank, W, code, up to four hexadecimal
    // digits and the carriage return.
    const QChar hex = Widest(frame.fontMetrics(), QStringLiteral("0123456789ABCDEF"));
    QStringList frames{frame.text()};
    for (const char code : codes)
        frames << FrameCaption(QByteArray(" W") + code + QByteArray(4, char(hex.unicode())) + '\r');
    ReserveWidth(frame, frames);

    // One transaction takes at least eight characters of ten bits each at
    // 19200 baud: the rate stays below a thousand per second.
    const QChar digit = Widest(rate.fontMetrics(), QStringLiteral("0123456789"));
    ReserveWidth(rate, {QString(3, digit) + QStringLiteral(" Hz")});
    // These two stand on the window's own colour and paint it themselves,
    // so a new text repaints the label alone, not the panel behind it. (The
    // photo-cell label stands in a group box, whose inside is shaded: it
    // keeps drawing on it.)
    frame.setAutoFillBackground(true);
    rate.setAutoFillBackground(true);

    QStringList percentages;
    for (int percent = 0; percent <= 100; percent += 5)
        percentages << QString::number(percent) + u'%';
    ReserveWidth(photoCell, percentages);
}

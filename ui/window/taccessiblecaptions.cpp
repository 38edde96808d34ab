#include "taccessiblecaptions.h"

#include "tled.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// A label that may name a control: not a unit after a box ("UnitEdit...").
QLabel* CaptionLabel(QLayoutItem* item) {
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (!label || label->objectName().startsWith(QLatin1String("Unit")) ||
        label->text().trimmed().isEmpty())
        return nullptr;
    return label;
}

// Of the labels before and after a control, the one on its caption's side,
// else the other.
QLabel* Beside(QLabel* before, QLabel* after, bool captionFirst) {
    if (captionFirst)
        return before ? before : after;
    return after ? after : before;
}

QLabel* CaptionInGrid(QGridLayout& grid, int index, bool captionFirst) {
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid.getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QLabel* before = nullptr;
    for (int c = column - 1; c >= 0 && !before; --c)
        before = CaptionLabel(grid.itemAtPosition(row, c));
    QLabel* after = nullptr;
    for (int c = column + columnSpan; c < grid.columnCount() && !after; ++c)
        after = CaptionLabel(grid.itemAtPosition(row, c));
    QLabel* beside = Beside(before, after, captionFirst);
    // Boxes in columns carry their captions in the row above.
    if (!beside && row > 0)
        return CaptionLabel(grid.itemAtPosition(row - 1, column));
    return beside;
}

QLabel* CaptionInBox(QBoxLayout& box, int index, bool captionFirst) {
    QLabel* before = index > 0 ? CaptionLabel(box.itemAt(index - 1)) : nullptr;
    QLabel* after = CaptionLabel(box.itemAt(index + 1));
    return Beside(before, after, captionFirst);
}

// The label beside `control` in the layout that holds it.
QLabel* CaptionOf(QWidget& control, bool captionFirst) {
    QWidget* parent = control.parentWidget();
    QLayout* top = parent ? parent->layout() : nullptr;
    if (!top)
        return nullptr;
    // The layout holding the control may be nested inside the parent's.
    QList<QLayout*> layouts{top};
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        QLayout* layout = layouts[i];
        const int index = layout->indexOf(&control);
        if (index >= 0) {
            if (auto* grid = qobject_cast<QGridLayout*>(layout))
                return CaptionInGrid(*grid, index, captionFirst);
            if (auto* box = qobject_cast<QBoxLayout*>(layout))
                return CaptionInBox(*box, index, captionFirst);
            return nullptr;
        }
        for (int j = 0; j < layout->count(); ++j) {
            if (QLayout* inner = layout->itemAt(j)->layout())
                layouts << inner;
        }
    }
    return nullptr;
}

QString CaptionText(const QLabel& label) {
    QString text = label.text();
    return text.remove(u'&').simplified();
}

} // namespace

int TAccessibleCaptions::Apply(QWidget& window) {
    int named = 0;
    const auto name = [&named](QWidget& control, bool captionFirst) {
        if (!control.accessibleName().isEmpty())
            return;
        QLabel* caption = CaptionOf(control, captionFirst);
        if (!caption)
            return;
        if (captionFirst && !caption->buddy())
            caption->setBuddy(&control); // its mnemonic, if any, reaches the box
        control.setAccessibleName(CaptionText(*caption));
        ++named;
    };
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        name(*edit, true);
    for (TLed* lamp : window.findChildren<TLed*>())
        name(*lamp, false);
    return named;
}

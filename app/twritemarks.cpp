#include "twritemarks.h"

#include "tzuio.h"

#include <QLineEdit>

const QString TWriteMarks::WaitingTip = QString::fromUtf8("Väntar på att skickas till styrningen");

namespace {

const QColor kWaitingBase(255, 243, 176);
const QColor kWaitingText(0, 0, 0);

} // namespace

void TWriteMarks::Update(const TZuIO& point) {
    QLineEdit* edit = point.Edit();
    if (!edit)
        return;
    const bool marked = FSaved.contains(edit);
    if (point.WriteRequest && !marked) {
        FSaved.insert(edit, {edit->palette(), edit->toolTip()});
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, kWaitingBase);
        palette.setColor(QPalette::Text, kWaitingText);
        edit->setPalette(palette);
        edit->setToolTip(WaitingTip);
    } else if (!point.WriteRequest && marked) {
        const TSaved saved = FSaved.take(edit);
        edit->setPalette(saved.Palette);
        edit->setToolTip(saved.ToolTip);
    }
}

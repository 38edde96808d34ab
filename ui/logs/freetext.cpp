#include "freetext.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

// Marks a field that holds one empty line; any change of the text forgets it.
class TOneEmptyLine : public QObject {
public:
    explicit TOneEmptyLine(QPlainTextEdit& memo) : QObject(&memo) {
        connect(&memo, &QPlainTextEdit::textChanged, this, [this] { Set = false; });
    }
    bool Set = false;
};

TOneEmptyLine* MarkOf(const QPlainTextEdit& memo) {
    // Not findChild: without a meta-object of its own the mark would match any child.
    for (QObject* child : memo.children())
        if (auto* mark = dynamic_cast<TOneEmptyLine*>(child))
            return mark;
    return nullptr;
}

} // namespace

QStringList FreeTextLines(const QPlainTextEdit& memo) {
    // The raw text keeps non-breaking spaces, which the plain text turns
    // into blanks; paragraph and line separators are line breaks.
    QString text = memo.document()->toRawText();
    if (text.isEmpty()) {
        const TOneEmptyLine* mark = MarkOf(memo);
        return mark && mark->Set ? QStringList{QString()} : QStringList();
    }
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return text.split(u'\n');
}

void SetFreeTextLines(QPlainTextEdit& memo, const QStringList& lines) {
    memo.setPlainText(lines.join(u'\n'));
    TOneEmptyLine* mark = MarkOf(memo);
    if (!mark)
        mark = new TOneEmptyLine(memo);
    mark->Set = lines == QStringList{QString()};
}

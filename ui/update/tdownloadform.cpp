#include "tdownloadform.h"

#include "ansitext.h"
#include "programfile.h"
#include "recordcheck.h"
#include "tapdcomport.h"
#include "tcolor.h"
#include "tmessagebox.h"
#include "ui_tdownloadform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcutEvent>

#include <exception>

std::function<void(const QString&)> TDownLoadForm::ShowError = [](const QString& message) {
    TMessageBox::ShowAndWait(TMessageBox::TKind::Error, message);
};

QString FinishedMessage() {
    return QString::fromUtf8("Programmering Ok!\n\rFör att starta om så skall strömmen slås av och "
                             "till igen.\n\rSe till att ingen kortslutning av JP3 finns.");
}

QString NoReplyMessage() {
    return QString::fromUtf8(
        "Programmering Misslyckades!\n\rIngen kontakt med styrsystemet.\n\rSlå "
        "av strömmen och prova igen.");
}

QString EchoErrorMessage() {
    return QString::fromUtf8("Programmering Misslyckades!\n\rKommunikationsstörningar. Kontrollera "
                             "att kabel är ok.\n\rSlå av strömmen och prova igen.");
}

QString CannotProgramMessage() {
    return QString::fromUtf8("Programmering Misslyckades!\n\rStyrsystemets program går ej att "
                             "uppdatera via PC.\n\rUppdatering kan endast göras genom att "
                             "processorn byts. ");
}

TDownLoadForm::TDownLoadForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FUi(std::make_unique<Ui::TDownLoadForm>()) {
    FUi->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette palette = FUi->LabelProgramrad->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clBtnShadow, palette));
    FUi->LabelProgramrad->setPalette(palette);

    ApdComPort1 = new TApdComPort(this);
    ApdComPort1->setObjectName(QStringLiteral("ApdComPort1"));
    ApdComPort1->SetComNumber(1);
    ApdComPort1->AutoOpen = false;

    // Shown whole when they fit; otherwise "…" in the middle keeps the
    // start and the end: the file's folder and name, the record's address
    // and the status character.
    FUi->LabelFileName->SetElideMode(Qt::ElideMiddle);
    FUi->LabelProgramrad->SetElideMode(Qt::ElideMiddle);

    for (QPushButton* button : {FUi->ButtonStart, FUi->ButtonAvbryt, FUi->ButtonClose})
        button->installEventFilter(this);
    connect(FUi->ButtonStart, &QPushButton::clicked, this, &TDownLoadForm::ButtonStartClick);
    connect(FUi->ButtonAvbryt, &QPushButton::clicked, this, &TDownLoadForm::ButtonAvbrytClick);
    connect(FUi->ButtonClose, &QPushButton::clicked, this, &TDownLoadForm::ButtonCloseClick);
}

TDownLoadForm::~TDownLoadForm() = default;

void TDownLoadForm::LoadProgramFile(const QString& fileName) {
    FLines.clear();
    FLines = ReadProgramFile(fileName);
    FLineIndex = 0;
    FUi->LabelFileName->setText(fileName);
    FUi->LabelStorlek->setText(QString::number(FLines.size()));
    // A damaged file is told now, before the technician shorts JP3 and
    // powers the controller up for a download that could not start.
    FFault = CheckProgramLines(FLines, FAddressLimit);
    QPalette palette = FUi->LabelStatus->palette();
    palette.setColor(QPalette::WindowText, FFault ? QColor(Qt::red).darker(120)
                                                  : QWidget::palette().color(QPalette::WindowText));
    FUi->LabelStatus->setPalette(palette);
    FUi->LabelStatus->setText(FFault ? ProgramFaultMessage(*FFault)
                                     : QStringLiteral("Programfil laddad, redo för programmering"));
    FUi->ButtonStart->setEnabled(!FFault);
    FUi->ButtonClose->setEnabled(true);
}

bool TDownLoadForm::IsProgramLine(const QByteArray& line) const {
    return IsProgramRecord(line, FAddressLimit);
}

DownloadResult TDownLoadForm::SendLine(const QByteArray& line) {
    QByteArray reply;
    const DownloadResult result = SendProgramLine(*ApdComPort1, line, reply);
    FUi->LabelProgramrad->setText(FromAnsi(reply));
    return result;
}

void TDownLoadForm::RunDownload() {
    // Nothing of a damaged file is sent: the boot loader would write it
    // into the controller's flash. The port stays closed, the fault stands
    // in the status row since the file was chosen.
    if (FFault) {
        FUi->ButtonClose->setEnabled(true);
        return;
    }
    FUi->ButtonAvbryt->setEnabled(true);
    FStop = false;
    DownloadResult last = DownloadResult::None;
    FUi->LabelStatus->setText(QStringLiteral("Försöker att få kontakt med Styrsystemet..."));
    const int count = int(FLines.size());
    for (int i = 0; i < count; ++i) {
        QCoreApplication::processEvents(); // "&Avbryt" takes effect here
        FLineIndex = i;
        const int position = int(qint64(i) * 100 / count);
        FUi->ProgressBar1->setValue(position);
        FUi->LabelProcent->setText(QString::number(position) + QStringLiteral(" %"));
        if (IsProgramLine(FLines[i])) {
            last = SendLine(FLines[i]);
            switch (last) {
            case DownloadResult::NoReply:
                FUi->LabelStatus->setText(QStringLiteral("!!Inget Svar!!"));
                FStop = true;
                break;
            case DownloadResult::LineAccepted:
                FUi->LabelStatus->setText(QStringLiteral("Rad %1 Av %2").arg(i).arg(count));
                break;
            case DownloadResult::Finished:
                FUi->LabelStatus->setText(QStringLiteral("Programmering Klar"));
                FStop = true;
                break;
            case DownloadResult::EchoError:
                FUi->LabelStatus->setText(QStringLiteral("!!Kommunikations störning!!"));
                FStop = true;
                break;
            case DownloadResult::CannotProgram:
                FUi->LabelStatus->setText(
                    QString::fromUtf8("Internt fel i Processor,kan ej bränna"));
                FStop = true;
                break;
            case DownloadResult::None:
                break;
            }
        }
        if (FStop) {
            FUi->ButtonClose->setEnabled(true);
            FUi->ButtonAvbryt->setEnabled(false);
            break;
        }
    }

    QString message;
    TMessageBox::TKind kind = TMessageBox::TKind::Error;
    switch (last) {
    case DownloadResult::Finished:
        message = FinishedMessage();
        kind = TMessageBox::TKind::Information;
        break;
    case DownloadResult::NoReply:
        message = NoReplyMessage();
        break;
    case DownloadResult::EchoError:
        message = EchoErrorMessage();
        break;
    case DownloadResult::CannotProgram:
        message = CannotProgramMessage();
        break;
    case DownloadResult::LineAccepted:
    case DownloadResult::None:
        return;
    }
    TMessageBox::ShowAndWait(kind, message, this);
    FCloseRequested = true;
}

void TDownLoadForm::ButtonStartClick() {
    FUi->ButtonStart->setEnabled(false);
    FUi->ButtonClose->setEnabled(false);
    FRunning = true;
    try {
        RunDownload();
    } catch (const std::exception& error) {
        // The serial layer broke the run off (the port could not be opened,
        // or the line failed): the dialog stays, unless a close was asked
        // for during the run.
        FRunning = false;
        if (OnRunEnded)
            OnRunEnded(QString::fromUtf8(error.what()));
        ShowError(QString::fromUtf8(error.what()));
        if (FCloseRequested)
            close();
        return;
    }
    FRunning = false;
    if (OnRunEnded)
        OnRunEnded(FUi->LabelStatus->text());
    if (FCloseRequested)
        close();
}

void TDownLoadForm::ButtonAvbrytClick() {
    if (FStop) {
        close();
        return;
    }
    FStop = true;
    FUi->ButtonClose->setEnabled(true);
}

void TDownLoadForm::ButtonCloseClick() {
    close();
}

void TDownLoadForm::closeEvent(QCloseEvent* event) {
    if (FRunning) {
        // A close asked for during the run takes effect once it has returned.
        FCloseRequested = true;
        event->ignore();
        return;
    }
    FormClose();
    // Accepted here: QDialog's own handling would go through reject().
    event->accept();
}

void TDownLoadForm::FormClose() {
    ApdComPort1->SetOpen(false);
    FLines.clear();
}

void TDownLoadForm::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the dialog: only its buttons do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TDownLoadForm::eventFilter(QObject* watched, QEvent* event) {
    // A button's mnemonic (Alt+A for "&Avbryt") clicks it at once, as the
    // mouse does. Qt's own handling animates the click and delivers it a
    // tenth of a second later, when the download has moved on a line or
    // more, and drops a second press made meanwhile.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDownLoadForm::reject() {
    // Reached by a close of the frame; the buttons' rules decide.
    close();
}

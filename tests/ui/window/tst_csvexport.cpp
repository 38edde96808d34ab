#include "tst_csvexport.h"

#include "measuredtick.h"
#include "testsupport.h"
#include "tfiledialogs.h"
#include "tformmain.h"
#include "tlogcommands.h"
#include "tmessagebox.h"
#include "tprocessimage.h"
#include "ui_tformmain.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QString chosenFile;

void SetPoint(TFormMain& form, const char* title, int value) {
    form.Image().Point(QString::fromUtf8(title))->UpdateWithNoEvent(value);
}

} // namespace

void TestCsvExport::init() {
    chosenFile.clear();
    TFileDialog::ExecuteOverride = [](TFileDialog& dialog) {
        dialog.FileName = chosenFile;
        return !chosenFile.isEmpty();
    };
}

void TestCsvExport::cleanup() {
    TFileDialog::ExecuteOverride = nullptr;
    TMessageBox::Override = nullptr;
    TFormMain::Now = [] { return QDateTime::currentDateTime(); };
}

void TestCsvExport::csvReadsBackInASpreadsheetReader_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("fraction");
    QTest::newRow("Swedish") << "sv"
                             << ";"
                             << "600,5";
    QTest::newRow("point") << "en"
                           << ","
                           << "600.5";
}

void TestCsvExport::csvReadsBackInASpreadsheetReader() {
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    QFETCH(QString, fraction);
    if (!HavePython())
        QSKIP("python3 is not installed");
    LocaleScope scope(LocaleNamed(locale));
    TFormMain form;
    QTemporaryDir folder;
    // Two samples from a file (no time), then three live ones a second apart.
    chosenFile = folder.filePath(QStringLiteral("läst.Log"));
    WriteFile(chosenFile, fraction.toLatin1() + ";45;-12;35\r\n601;46;-1200;0\r\n");
    QTest::mouseClick(form.Form().ButtonGetTempLoggFromFile, Qt::LeftButton);
    QDateTime clock(QDate(2026, 12, 12), QTime(23, 59, 59));
    TFormMain::Now = [&clock] { return clock; };
    form.Form().CheckBoxLoggaTemp->setChecked(true);
    form.Form().CheckBoxLoggaState->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        SetPoint(form, "Temperatur", 612 + i);
        SetPoint(form, "IntegratorIntern", 65535); // -1
        SetPoint(form, "Out2", 1 << 1);
        MeasuredTick(form);
        clock = clock.addSecs(1);
    }
    const QString temp = folder.filePath(QStringLiteral("temp.csv"));
    const QString state = folder.filePath(QStringLiteral("sekvens.csv"));
    chosenFile = temp;
    QTest::mouseClick(form.Form().ButtonExportTempCsv, Qt::LeftButton);
    chosenFile = state;
    QTest::mouseClick(form.Form().ButtonExportStateCsv, Qt::LeftButton);

    const QByteArray bytes = FileBytes(temp);
    const QByteArray sep = separator.toLatin1();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "Tid" +
                             sep + "Sekund" + sep + "Temp" + sep + "Matning" + sep + "Integrator" +
                             sep + "FotoCell.Intens\r\n"));
    QCOMPARE(bytes.count("\r\n"), 6);
    QCOMPARE(bytes.count('\n'), 6);
    QVERIFY(bytes.endsWith("\r\n"));

    using Rows = QList<QStringList>;
    QCOMPARE(ReadCsvWithPython(temp, separator.at(0)),
             (Rows{{"Tid", "Sekund", "Temp", "Matning", "Integrator", "FotoCell.Intens"},
                   {"", "0", fraction, "45", "-12", "35"},
                   {"", "1", "601", "46", "-1200", "0"},
                   {"2026-12-12 23:59:59", "2", "612", "0", "-1", "0"},
                   {"2026-12-13 00:00:00", "3", "613", "0", "-1", "0"},
                   {"2026-12-13 00:00:01", "4", "614", "0", "-1", "0"}}));
    QCOMPARE(ReadCsvWithPython(state, separator.at(0)),
             (Rows{{"Tid", "Sekund", "Termostat", "Skruv", "FotoCell", "Rotor",
                    QString::fromUtf8("Spjäll"), QString::fromUtf8("Fläkt")},
                   {"2026-12-12 23:59:59", "0", "0", "0", "0", "0", "1", "0"},
                   {"2026-12-13 00:00:00", "1", "0", "0", "0", "0", "1", "0"},
                   {"2026-12-13 00:00:01", "2", "0", "0", "0", "0", "1", "0"}}));
    // The export is no save: the log is still unsaved.
    QVERIFY(form.TempLog().Unsaved());
}

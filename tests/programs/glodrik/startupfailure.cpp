// Starts the program with a start-up step that fails: the error box must
// appear while the application object lives, and the program end with 1.
#include "glodrikmain.h"
#include "testsupport.h"

#include <QMessageBox>

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv) {
    QString shown;
    GlodrikBeforeWindow = [&shown] {
        OnModal<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->windowTitle() + u'|' + box->text();
            box->accept();
        });
        throw std::runtime_error("Start misslyckades");
    };
    const int status = GlodrikMain(argc, argv);
    const QString expected = QStringLiteral("Glodrik|Start misslyckades.");
    if (status != 1 || shown != expected) {
        std::fprintf(stderr, "FAIL: exit %d, box \"%s\", expected exit 1, box \"%s\"\n", status,
                     qPrintable(shown), qPrintable(expected));
        return 2;
    }
    std::printf("PASS: the start-up failure was shown and the exit code is 1\n");
    return 0;
}

#pragma once

#include <QObject>

// The service report as a customer gets it: numbered pages with the head
// line, a long table's header on each page it runs over, whole headings.
class TestServiceReport : public QObject {
    Q_OBJECT

private slots:
    void pagesAreNumberedAndTablesKeepTheirHeader();
};

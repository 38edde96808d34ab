#pragma once

#include <QObject>

// A program update told from the bytes of a service session: begun at the
// first record, ended by the boot loader's answer to the end record (the
// 'F's of the record's own echo no refusal), by a refusal, or by quiet;
// pieces of any size.
class TestRelayedUpdate : public QObject {
    Q_OBJECT

private slots:
    void endings_data();
    void endings();
};

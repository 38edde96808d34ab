#include "historylines.h"

namespace {

// A tag value with the protocol's special characters escaped.
QByteArray TagValue(const QString& text) {
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == ',' || c == '=' || c == ' ' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

const std::array<const char*, 10>& HistoryFields() {
    static const std::array<const char*, 10> fields{
        "temp",  "matning",  "integrator", "fotocell_intens", "termostat",
        "skruv", "fotocell", "rotor",      "spjall",          "flakt"};
    return fields;
}

QByteArray HistoryLine(const QString& burner, const QDateTime& time,
                       const std::array<double, 4>& temperature,
                       const std::array<double, 6>& sequence) {
    QByteArray line = "glodrik,burner=" + TagValue(burner) + ' ';
    const auto& fields = HistoryFields();
    for (size_t k = 0; k < fields.size(); ++k) {
        const double value = k < 4 ? temperature[k] : sequence[k - 4];
        if (k > 0)
            line += ',';
        line += fields[k];
        line += '=';
        line += QByteArray::number(value, 'g', 15);
    }
    line += ' ';
    line += QByteArray::number(time.toMSecsSinceEpoch() * 1'000'000);
    line += '\n';
    return line;
}

/*
 * Works out once per program the range each parameter's point can hold, by scaling the lowest and
 * highest raw value of the point's type, and hands it out by the key's address.
 */
#include "parameterrange.h"

#include "parameterkeys.h"
#include "tprocessimage.h"

#include <QHash>

namespace {

QHash<const ParameterKey*, TParameterRange> MakeRanges() {
    QHash<const ParameterKey*, TParameterRange> ranges;
    // The point table says what each point is; the image is only read here.
    QObject owner;
    const TProcessImage image(&owner, {});
    for (const ParameterKey& key : ParameterKeys()) {
        const TZuIO& point = ParameterPoint(image, key);
        int lowest = 0;
        int highest = 0;
        // A string point keeps 0..0, so its range holds nothing but 0.
        switch (point.Type()) {
        case IOType::sByte:
            highest = 0xFF;
            break;
        case IOType::sWord:
            highest = 0xFFFF;
            break;
        case IOType::SignsWord:
            lowest = -0x8000;
            highest = 0x7FFF;
            break;
        case IOType::sBit:
            highest = 1;
            break;
        case IOType::sString:
            break;
        }
        // Keyed by the address of the entry in ParameterKeys(), so a ParameterKey copied elsewhere
        // finds no range of its own.
        ranges.insert(&key, {point.ScaleValue(lowest), point.ScaleValue(highest), point.Scale});
    }
    return ranges;
}

} // namespace

TParameterRange ParameterRange(const ParameterKey& key) {
    static const QHash<const ParameterKey*, TParameterRange> ranges = MakeRanges();
    // A key not found gets the range 0..0 with a step of 1.
    return ranges.value(&key, {0, 0, 1});
}

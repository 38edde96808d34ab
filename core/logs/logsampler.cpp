/*
 * Looks up the points and output bits the live logs sample once, at construction, then reads their
 * current values into fixed-order arrays for the temperature and sequence logs.
 */
#include "logsampler.h"

#include "tprocessimage.h"
#include "tzubit.h"
#include "tzuio.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Turns a failed lookup into a std::logic_error, so a constructed sampler holds no null pointer.
template <typename T> T* Required(T* item, const char* what) {
    if (!item)
        throw std::logic_error(std::string("the process image has no ") + what);
    return item;
}

} // namespace

int SignedWord(int value) {
    // Example: 0xFFFF becomes -1, and 0x18000 keeps only 0x8000, giving -32768.
    return int(std::int16_t(std::uint16_t(value & 0xFFFF)));
}

// Bits are looked up by register and bit number; the error text names the log column instead.
TLogSampler::TLogSampler(const TProcessImage& image)
    : FTemp(Required(image.Point(QStringLiteral("Temperatur")), "Temperatur")),
      FMatning(Required(image.Point(QStringLiteral("Matning")), "Matning")),
      FIntegrator(Required(image.Point(QStringLiteral("IntegratorIntern")), "IntegratorIntern")),
      FTermoState(Required(image.Point(QStringLiteral("TermoState")), "TermoState")),
      FFotoState(Required(image.Point(QStringLiteral("FotoState")), "FotoState")),
      FSkruv(Required(image.Bit(QStringLiteral("Out1"), 3), "Skruv")),
      FRotor(Required(image.Bit(QStringLiteral("Out1"), 5), "Rotor")),
      FSpjall(Required(image.Bit(QStringLiteral("Out2"), 1), "Spjall")),
      FFlakt(Required(image.Bit(QStringLiteral("PortC"), 2), "Flakt")) {}

// The photo-cell percentage is passed in, not read from the image.
std::array<double, 4> TLogSampler::Temperature(int fotoProcent) const {
    return {double(FTemp->Value()), double(FMatning->Value()),
            double(SignedWord(FIntegrator->Value())), double(fotoProcent)};
}

std::array<double, 6> TLogSampler::Sequence() const {
    return {double(FTermoState->Value()), double(FSkruv->Value()),  double(FFotoState->Value()),
            double(FRotor->Value()),      double(FSpjall->Value()), double(FFlakt->Value())};
}

#pragma once

#include <array>

class TProcessImage;
class TZuBit;
class TZuIO;

// What one sample of each live log holds, taken from the points as they
// stand: the window's charts and the bridge's archive record the same.
class TLogSampler {
public:
    // Throws std::logic_error when the image lacks a point or bit of the logs.
    explicit TLogSampler(const TProcessImage& image);

    // "Temp", "Matning", "Integrator" (as a signed word), "FotoCell.Intens"
    // (the photo-cell percentage the link keeps).
    std::array<double, 4> Temperature(int fotoProcent) const;
    // "Termostat", "Skruv", "FotoCell", "Rotor", "Spjäll", "Fläkt".
    std::array<double, 6> Sequence() const;

private:
    const TZuIO* FTemp;
    const TZuIO* FMatning;
    const TZuIO* FIntegrator;
    const TZuIO* FTermoState;
    const TZuIO* FFotoState;
    const TZuBit* FSkruv;
    const TZuBit* FRotor;
    const TZuBit* FSpjall;
    const TZuBit* FFlakt;
};

// The integrator as plotted: the low 16 bits of the point as a signed number.
int SignedWord(int value);

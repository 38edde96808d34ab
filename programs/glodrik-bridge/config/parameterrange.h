#pragma once

struct ParameterKey;

// What a parameter's point can hold, in the unit its box shows: from the
// lowest to the highest value of its type, in steps of its scale.
struct TParameterRange {
    double Lowest;
    double Highest;
    double Step;
};

TParameterRange ParameterRange(const ParameterKey& key);

#include "seriesvalues.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Whether `narrow`, widened again, is `value` to the bit (so -0.0 is not 0,
// and a NaN keeps its payload only in double precision).
bool SameBits(double narrow, double value) {
    return std::bit_cast<std::uint64_t>(narrow) == std::bit_cast<std::uint64_t>(value);
}

template <typename T> std::unique_ptr<T[]> Converted(const auto& from, qsizetype count) {
    auto to = std::make_unique<T[]>(size_t(TSeriesValues::kChunkSize));
    for (qsizetype i = 0; i < count; ++i)
        to[size_t(i)] = T(from[size_t(i)]);
    return to;
}

} // namespace

TSeriesValues::TForm TSeriesValues::FormOf(double value) {
    // The range checks come before the casts: converting a value out of
    // the target's range (or a NaN) is undefined.
    if (value >= -32768.0 && value <= 32767.0 && SameBits(double(std::int16_t(value)), value))
        return TForm::Word;
    const bool fitsSingle =
        std::isinf(value) ||
        (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max());
    if (fitsSingle && SameBits(double(float(value)), value))
        return TForm::Single;
    return TForm::Double;
}

void TSeriesValues::Widen(TChunk& chunk, qsizetype count, TForm form) {
    if (form == TForm::Single) {
        chunk.Singles = Converted<float>(chunk.Words, count);
    } else if (chunk.Form == TForm::Word) {
        chunk.Doubles = Converted<double>(chunk.Words, count);
    } else {
        chunk.Doubles = Converted<double>(chunk.Singles, count);
    }
    chunk.Words.reset();
    if (form == TForm::Double)
        chunk.Singles.reset();
    chunk.Form = form;
}

void TSeriesValues::Append(double value) {
    const size_t at = size_t(FCount & (kChunkSize - 1));
    if (at == 0) {
        FChunks.emplace_back();
        FChunks.back().Words = std::make_unique<std::int16_t[]>(size_t(kChunkSize));
    }
    TChunk& chunk = FChunks.back();
    const TForm form = FormOf(value);
    if (form > chunk.Form)
        Widen(chunk, qsizetype(at), form);
    switch (chunk.Form) {
    case TForm::Word:
        chunk.Words[at] = std::int16_t(value);
        break;
    case TForm::Single:
        chunk.Singles[at] = float(value);
        break;
    case TForm::Double:
        chunk.Doubles[at] = value;
        break;
    }
    ++FCount;
}

void TSeriesValues::Clear() {
    FChunks.clear();
    FChunks.shrink_to_fit();
    FCount = 0;
}

qsizetype TSeriesValues::BytesHeld() const {
    qsizetype bytes = 0;
    for (const TChunk& chunk : FChunks) {
        switch (chunk.Form) {
        case TForm::Word:
            bytes += kChunkSize * qsizetype(sizeof(std::int16_t));
            break;
        case TForm::Single:
            bytes += kChunkSize * qsizetype(sizeof(float));
            break;
        case TForm::Double:
            bytes += kChunkSize * qsizetype(sizeof(double));
            break;
        }
    }
    return bytes;
}

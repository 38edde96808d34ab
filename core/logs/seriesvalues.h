#pragma once

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

// The values of a series, appended only, held in chunks of 4096. Each chunk
// is kept in the narrowest form that gives back every value in it bit for
// bit: whole numbers of 16 bits (what the controller's words and the live
// logs' samples are), single precision, or double precision. A value that
// does not fit its chunk's form widens that chunk alone, so a log of
// controller readings costs two bytes a value, and a file of any numbers
// still reads back exactly what it held.
class TSeriesValues {
public:
    static constexpr int kChunkBits = 12;
    static constexpr qsizetype kChunkSize = qsizetype(1) << kChunkBits;

    qsizetype Count() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }

    double operator[](qsizetype index) const {
        const TChunk& chunk = FChunks[size_t(index >> kChunkBits)];
        const size_t at = size_t(index & (kChunkSize - 1));
        switch (chunk.Form) {
        case TForm::Word:
            return chunk.Words[at];
        case TForm::Single:
            return chunk.Singles[at];
        case TForm::Double:
            break;
        }
        return chunk.Doubles[at];
    }

    void Append(double value);
    void Clear();

    // The bytes the values take (chunk storage, whole chunks).
    qsizetype BytesHeld() const;

private:
    enum class TForm : std::uint8_t { Word, Single, Double };
    struct TChunk {
        TForm Form = TForm::Word;
        std::unique_ptr<std::int16_t[]> Words;
        std::unique_ptr<float[]> Singles;
        std::unique_ptr<double[]> Doubles;
    };

    // The narrowest form that holds `value` exactly.
    static TForm FormOf(double value);
    // Rewrites the values held in `chunk` (its first `count`) in `form`.
    static void Widen(TChunk& chunk, qsizetype count, TForm form);

    std::vector<TChunk> FChunks;
    qsizetype FCount = 0;
};

#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// An array that only grows at its end, held in chunks of 2^ChunkBits
// elements. Growing never moves what is held: no copy at a doubling, no
// spare half of a doubled buffer, no freed old buffers left in the heap. A
// log that grows for days costs what it holds, and each append the same.
template <typename T, int ChunkBits = 12> class TChunkedArray {
public:
    static constexpr qsizetype kChunkSize = qsizetype(1) << ChunkBits;

    qsizetype Count() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }

    const T& operator[](qsizetype index) const {
        return FChunks[size_t(index >> ChunkBits)][size_t(index & (kChunkSize - 1))];
    }
    T& operator[](qsizetype index) {
        return FChunks[size_t(index >> ChunkBits)][size_t(index & (kChunkSize - 1))];
    }

    void Append(const T& value) {
        if ((FCount & (kChunkSize - 1)) == 0 && size_t(FCount >> ChunkBits) == FChunks.size())
            FChunks.push_back(std::make_unique<T[]>(size_t(kChunkSize)));
        (*this)[FCount++] = value;
    }

    // Grows to `count` elements, the new ones `value`.
    void Resize(qsizetype count, const T& value) {
        while (FCount < count)
            Append(value);
    }

    void Clear() {
        FChunks.clear();
        FChunks.shrink_to_fit();
        FCount = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> FChunks;
    qsizetype FCount = 0;
};

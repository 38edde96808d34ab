/*
 * Plans how each reply leaves the simulated line: dropped, sent late, preceded by noise
 * characters, or cut into pieces with short gaps between them. All draws come from one generator
 * seeded once, so the same seed and the same replies give the same sequence of plans. Whole joins
 * the pieces back into the bytes they carry.
 */
#include "faultinjector.h"

#include <algorithm>

namespace {

// Noise a disturbed line may produce; never a space or a CR, which would frame it.
constexpr char kNoise[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#%&*+-/:;<=>?@";

} // namespace

QByteArray ReplyPlan::Whole() const {
    QByteArray whole;
    for (const Piece& piece : pieces)
        whole += piece.bytes;
    return whole;
}

FaultInjector::FaultInjector(const FaultSettings& settings, quint32 seed)
    : FSettings(settings), FRandom(seed) {}

bool FaultInjector::Hits(double percent) {
    if (percent <= 0)
        return false;
    // percent is on a 0 to 100 scale; 2.5 hits when the draw falls below 2.5.
    return std::uniform_real_distribution<double>(0, 100)(FRandom) < percent;
}

int FaultInjector::Between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(FRandom);
}

ReplyPlan FaultInjector::Plan(const QByteArray& reply) {
    ReplyPlan plan;
    // Every decision draws, hit or not, so that one fault's share does not shift another's.
    const bool drop = Hits(FSettings.dropPercent);
    const bool late = Hits(FSettings.latePercent);
    const bool noise = Hits(FSettings.noisePercent);
    const bool split = Hits(FSettings.splitPercent);
    if (drop) {
        plan.dropped = true;
        return plan;
    }
    QByteArray bytes;
    if (noise) {
        const int count = Between(1, 5);
        for (int n = 0; n < count; ++n)
            bytes.append(kNoise[Between(0, int(sizeof(kNoise)) - 2)]);
    }
    bytes += reply;
    // The noise goes in front of the reply, so a CR at the end of the reply still ends the bytes.
    if (FSettings.crlf && bytes.endsWith('\r'))
        bytes.append('\n');
    const double start = late ? kLateDelay : 0.0;
    // Fewer than 3 bytes are never split.
    if (!split || bytes.size() < 3) {
        plan.pieces.push_back({bytes, start});
        return plan;
    }
    const int pieces = std::min(Between(2, 3), int(bytes.size()));
    std::vector<int> cuts;
    // The cuts are distinct positions from 1 to size - 1; with 10 bytes and 3 pieces, cuts at 4
    // and 7 give the pieces 0..4, 4..7 and 7..10.
    while (int(cuts.size()) < pieces - 1) {
        const int cut = Between(1, int(bytes.size()) - 1);
        if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end())
            cuts.push_back(cut);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(int(bytes.size()));
    int from = 0;
    double delay = start;
    for (int cut : cuts) {
        plan.pieces.push_back({bytes.mid(from, cut - from), delay});
        // Each later piece goes out 5 to 50 ms after the previous one.
        delay += Between(5, 50) / 1000.0;
        from = cut;
    }
    return plan;
}

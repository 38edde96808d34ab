#include "replyfigures.h"

#include "tzubit.h"
#include "tzuiolist.h"

namespace {

constexpr int kFotoBlock = 20;

} // namespace

void TReplyFigures::Count(const QByteArray& frame, const TZuIO* inputs, const TZuBit* fotoCell) {
    if (!inputs || frame.size() < 3 || frame[2] != inputs->MsgCode())
        return;
    ++FreqCount;
    ++FotoCount;
    if (fotoCell && fotoCell->Value() != 0)
        ++FotoOnCount;
    if (FotoCount == kFotoBlock) {
        FotoProcent = FotoOnCount * 100 / FotoCount;
        FotoOnCount = 0;
        FotoCount = 0;
    }
}

void DecodeReply(TZuIOList& list, const QByteArray& frame, const QByteArray& text,
                 const TZuIO* writing) {
    // A change made while the write waited has a frame of its own, and the
    // reply to the older value must not replace it.
    const bool ownWrite = writing && writing->WriteMsg == frame;
    list.UnpackMsg(text, ownWrite ? writing : nullptr);
}

/*
 * Cuts the received byte stream into frames and checks each one. Feed collects the bytes after a
 * space up to a CR, keeping at most kMaxBody of them, and Parse turns a well-formed body into a
 * read or write request. An overlong frame is still returned, with its kept text, but without a
 * request.
 */
#include "requestparser.h"

#include "hexdigit.h"

namespace {

bool IsCodeChar(char c) {
    return c > ' ' && c < 0x7F;
}

} // namespace

std::optional<Frame> RequestParser::Feed(char c) {
    if (c == ' ') {
        FInFrame = true;
        FOverlong = false;
        FBody.clear();
        return std::nullopt;
    }
    if (!FInFrame)
        return std::nullopt;
    if (c != '\r') {
        // Bytes past the limit are dropped and the frame marked, so its CR yields no request.
        if (FBody.size() < kMaxBody)
            FBody.append(c);
        else
            FOverlong = true;
        return std::nullopt;
    }
    Frame frame;
    frame.text = ' ' + FBody + '\r';
    if (!FOverlong)
        frame.request = Parse(FBody);
    FInFrame = false;
    FBody.clear();
    return frame;
}

std::vector<Frame> RequestParser::Feed(QByteArrayView bytes) {
    std::vector<Frame> frames;
    for (char c : bytes) {
        if (auto frame = Feed(c))
            frames.push_back(std::move(*frame));
    }
    return frames;
}

void RequestParser::Reset() {
    FInFrame = false;
    FOverlong = false;
    FBody.clear();
}

std::optional<Request> RequestParser::Parse(QByteArrayView body) {
    // Examples: "RM" reads T1 and "WM98" writes 0x98, while "R", "RMX" and "WM" are refused.
    if (body.size() < 2 || !IsCodeChar(body[1]))
        return std::nullopt;
    Request request;
    request.code = body[1];
    if (body[0] == 'R') {
        if (body.size() != 2)
            return std::nullopt;
        request.kind = RequestKind::Read;
        return request;
    }
    // At most four hex digits, so value fits 16 bits before the cast.
    if (body[0] != 'W' || body.size() < 3 || body.size() > 6)
        return std::nullopt;
    request.kind = RequestKind::Write;
    int value = 0;
    for (char c : body.sliced(2)) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    request.value = static_cast<quint16>(value);
    return request;
}

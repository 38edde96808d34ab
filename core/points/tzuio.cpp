#include "tzuio.h"

#include "bitlamp.h"
#include "numbertext.h"
#include "tzubit.h"

#include <cmath>
#include <cstdint>

namespace {

// Scales hold decimal fractions (0.065536) that a double can only approach.
// A product or quotient that lands within this relative distance of a whole
// number is that whole number, and is not pushed to the next one by the
// representation error.
constexpr long double kWholeTolerance = 1e-12L;

long double SnapToWhole(long double x) {
    const long double whole = std::nearbyint(x);
    const long double tolerance = kWholeTolerance * std::max<long double>(1.0L, std::fabs(x));
    return std::fabs(x - whole) <= tolerance ? whole : x;
}

int LowWordSigned(std::int64_t v) {
    return int(std::int16_t(std::uint16_t(v & 0xFFFF)));
}

} // namespace

TZuIO::TZuIO(QObject* Owner, const QString& Title, char MsgCode, IOType Type, IODir Direction,
             TPointBox* Edit)
    : QObject(Owner), FTitle(Title), FMsgCode(MsgCode), FType(Type), FDirection(Direction),
      FEdit(Edit) {
    if (Edit) {
        Edit->Bind(this);
        FShownText = Edit->Text();
    }
}

TZuIO::~TZuIO() {
    Bits.Clear();
}

double TZuIO::ScaleValue(int v) const {
    const long double product = SnapToWhole(static_cast<long double>(v) * Scale * 100.0L);
    return static_cast<double>(std::ceil(product) / 100.0L);
}

QString TZuIO::ShownText(int v) const {
    switch (FType) {
    case IOType::sByte:
    case IOType::sWord:
    case IOType::SignsWord: {
        const int shown = FType == IOType::SignsWord ? LowWordSigned(v) : v;
        if (Scale != 1.0)
            return FormatNumber(ScaleValue(shown));
        return QString::number(shown);
    }
    case IOType::sString:
        return TextValue;
    case IOType::sBit:
        break;
    }
    return QString();
}

std::optional<std::int64_t> TZuIO::WholeFromShown(double shown) const {
    const long double quotient = SnapToWhole(static_cast<long double>(shown) / Scale);
    const long double truncated = std::trunc(quotient);
    // Beyond 64 bits there is no integer to keep the low bits of.
    if (!std::isfinite(truncated) || std::fabs(truncated) >= 9.2e18L)
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

std::optional<int> TZuIO::RawFromShown(double shown) const {
    const std::optional<std::int64_t> whole = WholeFromShown(shown);
    if (!whole)
        return std::nullopt;
    if (FType == IOType::SignsWord)
        return LowWordSigned(*whole);
    // The value passed on is a 32-bit integer; SetValue keeps its low 16 bits.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*whole)));
}

bool TZuIO::Holds(std::int64_t whole) const {
    switch (FType) {
    case IOType::sByte:
        return whole >= 0 && whole <= 0xFF;
    case IOType::sWord:
        return whole >= 0 && whole <= 0xFFFF;
    case IOType::SignsWord:
        return whole >= -0x8000 && whole <= 0x7FFF;
    case IOType::sBit:
        return whole == 0 || whole == 1;
    case IOType::sString:
        break;
    }
    return true;
}

bool TZuIO::UserEditing() const {
    // Text typed back to what the box showed is still the user's edit.
    if (!FEdit || (FEdit->Text() == FShownText && !FUserTyped))
        return false;
    // A box keeps being the window's focus while another window or a menu
    // is in front; the user's text is still there when they come back.
    return FEdit->Focused();
}

void TZuIO::PutText(const QString& text) {
    // The same text again would still move the cursor to the end, drop a
    // selection and repaint the box, at every reply.
    if (FEdit->Text() != text)
        FEdit->SetText(text);
    FShownText = text;
    FShownNumber.reset();
    FBoxBehind = false;
    FUserTyped = false;
}

void TZuIO::Show(int v, bool fromController) {
    if (!FEdit)
        return;
    if (FType == IOType::sBit)
        return;
    if (fromController && UserEditing()) {
        FBoxBehind = true;
        return;
    }
    // Most replies repeat the value shown: formatting it again would only
    // find the same text.
    const std::pair<int, double> number(v, Scale);
    if (FType != IOType::sString && FShownNumber == number && !FBoxBehind && !FUserTyped &&
        FEdit->Text() == FShownText)
        return;
    PutText(ShownText(v));
    if (FType != IOType::sString)
        FShownNumber = number;
}

void TZuIO::DriveBits(int v, bool withEvents) {
    if (FType != IOType::sByte)
        return;
    TThreadList<TZuBit>::Locked bits(Bits);
    for (qsizetype i = 0; i < bits->size(); ++i) {
        TZuBit* bit = bits->at(i);
        const int number = bit->Bit();
        const bool set =
            number >= 0 && number < 32 && (std::uint32_t(v) & (std::uint32_t(1) << number)) != 0;
        if (withEvents)
            bit->SetValue(set ? 1 : 0);
        else
            bit->UpdateWithNoEvent(set ? 1 : 0);
    }
}

void TZuIO::SetValue(int v) {
    const int previous = FValue;
    FValue = v & 0xFFFF;
    if (FType != IOType::sString)
        Show(v, false);
    DriveBits(v, true);
    if (FValue != previous) {
        const TIOChangeEvent handler = OnIOChange;
        if (handler)
            handler(this);
    }
}

void TZuIO::UpdateWithNoEvent(int v) {
    FValue = v;
    Show(v, true);
    DriveBits(v, false);
}

void TZuIO::AddBit(TZuBit* bit) {
    if (!bit)
        return;
    if (TBitLamp* led = bit->Led())
        led->OnMouseDown = [bit](QObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) { bit->LedOnMouseDown(Sender, Button, Shift, X, Y); };
    bit->OnBitChange = [this](TZuBit* Sender, int Bit, int Value) {
        OnBitChange(Sender, Bit, Value);
    };
    if (FDirection == IODir::Out)
        bit->ReadOnly = false;
    Bits.Add(bit);
}

void TZuIO::OnBitChange(TZuBit*, int Bit, int Value) {
    if (Bit < 0 || Bit >= 32)
        return;
    const int mask = int(std::uint32_t(1) << Bit);
    const int value = Value != 0 ? (FValue | mask) : (FValue & ~mask);
    if (value != FValue)
        SetValue(value);
}

void TZuIO::EditKeyDown(QObject* Sender, int& Key, TShiftState) {
    if (Key == 13)
        EditExit(Sender);
}

void TZuIO::EditCancel() {
    if (FType != IOType::sByte && FType != IOType::sWord && FType != IOType::SignsWord)
        return;
    if (!FEdit)
        return;
    // The latest value, if one came during the edit: the box then holds the
    // program's text again, and leaving it writes nothing.
    PutText(FBoxBehind ? ShownText(FValue) : FShownText);
}

void TZuIO::EditExit(QObject*) {
    if (FType != IOType::sByte && FType != IOType::sWord && FType != IOType::SignsWord)
        return;
    if (!FEdit)
        return;
    // Converting the program's own text again could move a scaled value by
    // one step (the shown number is rounded up), so a box left as the
    // program filled it is not converted. That holds only while no value
    // came from the controller during the edit: then the text is what the
    // user typed back, a value confirmed against the one the controller
    // holds now, and it is written.
    if (FEdit->Text() == FShownText && !FBoxBehind) {
        FUserTyped = false; // the edit has ended
        return;
    }
    const std::optional<double> shown = ParseNumber(FEdit->Text());
    const std::optional<int> raw = shown ? RawFromShown(*shown) : std::nullopt;
    if (!raw) {
        // The whole edit is undone, however it was typed, deleted or pasted.
        PutText(FBoxBehind ? ShownText(FValue) : FShownText);
        return;
    }
    SetValue(*raw);
}

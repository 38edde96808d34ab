/*
 * Derives the burner's phase from four register reads and reports its transitions. MaskOf looks up
 * each signal's bit in kBitTable once, at static initialisation. Read first credits the time since
 * the previous read to the statistics under the old state, then stores the new value and updates
 * the photo-cell run. It then calls Step, which leaves Baseline only once all four values are
 * known and from then on moves FPhase, adds events and counts starts, ignitions, failures and lost
 * flames.
 */
#include "burnerwatch.h"

#include "pointtable.h"

#include <cmath>
#include <cstring>

namespace {

int MaskOf(const char* point, const char* name) {
    for (const BitRow& row : kBitTable) {
        if (std::strcmp(row.Point, point) == 0 && std::strcmp(row.IOName, name) == 0)
            return 1 << row.Bit;
    }
    // A pair missing from the table gives mask 0, and every test against that mask reads false.
    return 0;
}

const int kPhotoCell = MaskOf("Inputs", "FotoCell");
const int kFan = MaskOf("PortC", "Flakt");
const int kScrew = MaskOf("Out1", "Skruv");
const int kRotor = MaskOf("Out1", "Rotor");
const int kHotAir = MaskOf("Out1", "Spiral");
const int kFlueGasFan = MaskOf("Out1", "R\xc3\xb6kgasFl\xc3\xa4kt");

constexpr int kTermoDemand = 1; // TermoState: the thermostat calls for heat

} // namespace

void TBurnerWatch::Restart() {
    FInputs.reset();
    FOut1.reset();
    FPortC.reset();
    FTermoState.reset();
    FPhase = TPhase::Baseline;
    FMark.reset();
    FLitReads = 0;
    FWarm = false;
}

bool TBurnerWatch::Fan() const {
    // No check before dereferencing: these are called only once Baseline has seen all four
    // signals, and only Restart empties them again.
    return *FPortC & kFan;
}

bool TBurnerWatch::Demand() const {
    return *FTermoState == kTermoDemand;
}

bool TBurnerWatch::Screw() const {
    return *FOut1 & kScrew;
}

bool TBurnerWatch::Working() const {
    return *FOut1 & (kScrew | kRotor | kHotAir);
}

bool TBurnerWatch::Purge() const {
    return (*FOut1 & kFlueGasFan) && !Working();
}

void TBurnerWatch::Add(const QDateTime& when, const QString& text) {
    FHistory.Add(when, TEventType::Brannare, text);
}

void TBurnerWatch::Read(const QDateTime& when, TSignal signal, int value) {
    // The values read last held until now.
    const qint64 at = when.toMSecsSinceEpoch();
    // The stretch is counted with the phase and screw state from before this read. Example: a gap
    // of 400 ms adds 0.4 s, while a gap over 5 s adds nothing.
    if (FPhase != TPhase::Baseline && FMark) {
        const qint64 gap = at - *FMark;
        if (gap > 0 && gap <= kMaxReadGapMs)
            FStatistics.AddTime(*FMark, at, FPhase == TPhase::Burning, Screw());
    }
    if (!FMark || *FMark < at)
        FMark = at;

    switch (signal) {
    case TSignal::Inputs:
        FInputs = value;
        if (value & kPhotoCell) {
            // FLitSince marks the first lit read of a run; Flame needs two lit reads in a row.
            if (FLitReads++ == 0)
                FLitSince = when;
        } else {
            FLitReads = 0;
            // Darkness ends a warm start, so the next light counts as an ignition.
            FWarm = false;
        }
        break;
    case TSignal::Out1:
        FOut1 = value;
        break;
    case TSignal::PortC:
        FPortC = value;
        break;
    case TSignal::TermoState:
        FTermoState = value;
        break;
    }
    Step(when);
}

void TBurnerWatch::BeginStart(const QDateTime& when) {
    Add(when, QString::fromUtf8("Start påbörjad"));
    FStatistics.AddStart(when);
    FPhase = TPhase::Starting;
    FStartTime = when;
    // Outputs that are already on count as armed. Otherwise Purge is not taken as a failure until
    // the screw, rotor or hot air has been seen on.
    FArmed = Working();
    // Light already there (the last flame still burning, a hot restart)
    // makes a warm start: its flame is no ignition and has no time to
    // flame. Once the photo cell has gone dark, the next light is one.
    FWarm = FLitReads > 0;
    // The run restarts here, so a flame needs two lit reads after the start.
    FLitReads = 0;
}

void TBurnerWatch::FailStart(const QDateTime& when) {
    Add(when, QString::fromUtf8("Start misslyckades"));
    FStatistics.AddFailedStart(when);
}

void TBurnerWatch::Step(const QDateTime& when) {
    if (FPhase == TPhase::Baseline) {
        if (!FInputs || !FOut1 || !FPortC || !FTermoState) {
            // No time is counted until every signal is known.
            FMark.reset();
            return;
        }
        // A fan already on when first seen leaves the phase Unknown rather than making up a start.
        FPhase = Fan() ? TPhase::Unknown : TPhase::Rest;
    }
    if (!Fan()) {
        // Stopped while heat is still called for, before a flame: the
        // controller gave the start up (an alarm stops it).
        if (FPhase == TPhase::Starting && Demand())
            FailStart(when);
        if (FPhase != TPhase::Rest)
            Add(when, QString::fromUtf8("Brännaren stoppad"));
        FPhase = TPhase::Rest;
        return;
    }
    switch (FPhase) {
    case TPhase::Rest:
        if (Demand())
            BeginStart(when);
        break;
    case TPhase::Starting:
        if (Flame() && FWarm) {
            Add(when, QString::fromUtf8("Varmstart: lågan brann redan"));
            FPhase = TPhase::Burning;
        } else if (Flame()) {
            // Example: a start at 10:00:00.000 and first light at 10:00:41.600 give 41.6 s, shown
            // as 42; a negative span is clamped to 0.
            const double seconds = std::max<qint64>(0, FStartTime.msecsTo(FLitSince)) / 1000.0;
            Add(when, QString::fromUtf8("Låga efter %1 s").arg(std::lround(seconds)));
            FStatistics.AddIgnition(when, seconds);
            FPhase = TPhase::Burning;
        } else if (!Demand()) {
            FPhase = TPhase::AfterRun;
        } else if (FArmed && Purge()) {
            FailStart(when);
            FPhase = TPhase::Purging;
        } else if (Working()) {
            FArmed = true;
        }
        break;
    case TPhase::Burning:
        if (!Demand()) {
            FPhase = TPhase::AfterRun;
        } else if (Purge()) {
            Add(when, QString::fromUtf8("Lågan slocknade"));
            FStatistics.AddFlameLost(when);
            FPhase = TPhase::Purging;
        }
        break;
    case TPhase::Purging:
    case TPhase::AfterRun:
        // A new start dose: the after-run and the purge never feed.
        if (Demand() && Screw())
            BeginStart(when);
        else if (!Demand())
            FPhase = TPhase::AfterRun;
        break;
    case TPhase::Unknown:
        if (!Demand())
            FPhase = TPhase::AfterRun;
        else if (Flame())
            FPhase = TPhase::Burning;
        else if (Purge())
            FPhase = TPhase::Purging;
        break;
    case TPhase::Baseline:
        break;
    }
}

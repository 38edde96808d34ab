/*
 * Simulates a pellet burner and its controller program in fixed ticks of kTick seconds. Advance
 * runs whole ticks. Each Step updates the demand, runs the state sequence that sets the outputs
 * and the feed, moves the fuel, flame, temperature and photo-cell physics on, raises alarms, and
 * finally Publish writes the model's state into the shared Registers. PC writes arrive through
 * Handle, and Written copies the points the model keeps into its own fields so that the next
 * Publish keeps them. Every random choice comes from one generator seeded from the settings, so
 * the same seed and the same inputs give the same run.
 */
#include "burnermodel.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr double kRoomTemperature = 20.0;
constexpr double kFlameHeat = 5000.0;  // °C above room at continuous feed
constexpr double kHotAirHeat = 150.0;  // °C the hot-air heater alone gives
constexpr double kHeatingLag = 40.0;   // seconds
constexpr double kCoolingLag = 90.0;   // seconds
constexpr double kFuelLag = 30.0;      // seconds for fed pellets to burn
constexpr double kFlameFuelMin = 0.01; // below this burn rate the flame dies
constexpr double kScrewKgPerSecond = 0.01;
constexpr double kDamperTravel = 2.0; // seconds until the damper reports open
constexpr double kPhotoLag = 1.0;     // seconds, the controller's photo-cell filter
constexpr double kFlameSeenLevel = 0.6;
constexpr double kDarkLevel = 0.3;
constexpr double kPhotoTimeout = 20.0; // seconds without flame before a running burner gives up
constexpr double kDudChance = 0.1;     // share of attempts where the pellets do not catch
constexpr int kRotorPulses = 4;
constexpr double kSinterEvery = 300.0; // seconds between sinter-breaker runs in Drift
constexpr double kSinterLength = 5.0;
constexpr double kAshScrewLength = 20.0; // seconds of ash screw at the start of the after-run
constexpr double kIntegratorLimit = 1200.0;
constexpr double kIntegratorGain = 5.0;     // integrator counts per °C and integration time
constexpr double kIntegratorWeight = 0.05;  // feed percent per integrator count
constexpr double kProportionalWeight = 0.1; // feed percent per °C at K = 1

bool IsIgnitionState(int state) {
    // This relies on the enum values being consecutive: it covers Ignition, IgnitionWait,
    // RotorPulse and SecondAir, but not FlameSeen.
    return state >= MainState::Ignition && state <= MainState::SecondAir;
}

int TimerValue(double seconds) {
    // Negative seconds count as 0, and the scaled result is held to 16 bits.
    return std::clamp(ScaledFromSeconds(std::max(0.0, seconds)), 0, 0xFFFF);
}

} // namespace

BurnerModel::BurnerModel(Registers& registers, const ModelSettings& settings)
    : FRegs(registers), FSettings(settings), FRandom(settings.seed), FDemandMode(settings.demand),
      FPellets(settings.pelletsKg) {
    // In Auto the demand starts off, and UpdateDemand first switches it on once the initial 3
    // seconds of FDemandLeft have run out.
    FDemandOn = FDemandMode == Demand::On;
    Publish();
}

void BurnerModel::Advance(double seconds) {
    FCarry += std::max(0.0, seconds);
    // The tolerance keeps rounding from losing a tick: Advance(0.3) leaves 0.09999999999999998
    // after two ticks, which still counts as a third.
    while (FCarry >= kTick - 1e-9) {
        FCarry -= kTick;
        Step();
    }
}

void BurnerModel::SetDemand(Demand demand) {
    FDemandMode = demand;
    // Switching to Auto keeps the current demand, and the cycle continues from FDemandLeft.
    if (demand != Demand::Auto)
        FDemandOn = demand == Demand::On;
    Publish();
}

std::optional<QByteArray> BurnerModel::Handle(const Request& request) {
    // An unknown code gets no reply at all (nullopt), which is different from an error reply.
    if (!FRegs.Knows(request.code))
        return std::nullopt;
    if (request.kind == RequestKind::Read)
        return FRegs.Reply(request.code);
    // The answer is the value as stored; the program cycle may change it right after.
    FRegs.Set(request.code, request.value);
    const QByteArray reply = FRegs.Reply(request.code);
    // Written runs after the store so that it reads the new value; Publish then writes the model's
    // own fields back over the points it owns, after the reply has been taken.
    Written(request.code);
    Publish();
    return reply;
}

void BurnerModel::Written(char code) {
    switch (code) {
    case Reg::Temperatur:
        FTemperature = FRegs.Value(code);
        break;
    case Reg::LarmRegister: {
        const int written = FRegs.Value(code);
        // Acknowledging the pellets alarm means the store has been filled.
        if ((FAlarms & Bit::PelletsSlutLarm) && !(written & Bit::PelletsSlutLarm))
            FPellets = FSettings.pelletsKg;
        if ((FAlarms & Bit::StartProblemLarm) && !(written & Bit::StartProblemLarm))
            FFailedAttempts = 0;
        FAlarms = written;
        break;
    }
    case Reg::DriftTid:
        FDriftMinutes = FRegs.Value(code);
        break;
    case Reg::IntegratorIntern:
        FIntegrator = FRegs.Value(code);
        break;
    case Reg::Out1:
    case Reg::Out2:
    case Reg::PortC:
        // In standby the outputs are the PC's to test; Publish() leaves them alone.
        if (FState == MainState::Standby) {
            FOutputs1 = FRegs.Value(Reg::Out1);
            FOutputs2 = FRegs.Value(Reg::Out2);
            FFan = FRegs.Value(Reg::PortC) & Bit::Flakt;
        }
        break;
    default:
        break;
    }
}

double BurnerModel::Seconds(char code) const {
    // Register values are whole counts of kScaledUnit seconds.
    return FRegs.Value(code) * kScaledUnit;
}

double BurnerModel::Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(FRandom);
}

void BurnerModel::Step() {
    FTime += kTick;
    FWatchdog = !FWatchdog;
    UpdateDemand();
    // FForcedOutDone makes the emptying happen only once, so a refill through an alarm
    // acknowledgement afterwards lasts.
    if (FSettings.pelletsOutAfter >= 0 && !FForcedOutDone && FTime >= FSettings.pelletsOutAfter) {
        FForcedOutDone = true;
        FPellets = 0;
    }
    // The order matters: the sequence reads the photo level from the previous tick's physics, and
    // the physics use the outputs the sequence has just set.
    RunSequence();
    UpdatePhysics();
    UpdateAlarms();
    Publish();
}

void BurnerModel::UpdateDemand() {
    if (FDemandMode != Demand::Auto)
        return;
    FDemandLeft -= kTick;
    if (FDemandLeft > 0)
        return;
    FDemandOn = !FDemandOn;
    // Heat is called for 20 to 40 minutes at a time, with pauses of 3 to 8 minutes.
    FDemandLeft = FDemandOn ? Uniform(20 * 60, 40 * 60) : Uniform(3 * 60, 8 * 60);
}

void BurnerModel::Enter(int state) {
    // The guard stops a repeated Enter(Standby) from wiping outputs the PC has written.
    if (state == MainState::Standby && FState != MainState::Standby) {
        // Back at rest everything is off; from here on the PC may test the outputs.
        FOutputs1 = 0;
        FOutputs2 = 0;
        FFan = false;
        FRegs.Set(Reg::Out1, 0);
        FRegs.Set(Reg::Out2, 0);
        FRegs.Set(Reg::PortC, FRegs.Value(Reg::PortC) & ~Bit::Flakt);
    }
    FState = state;
    // Every state change restarts FStateTime, from which the state time limits and Timer1 are
    // measured.
    FStateTime = 0;
}

void BurnerModel::BeginAttempt() {
    FFotoTimeout = false;
    FIgnitionTime = 0;
    FHotAir = 0;
    FIgnitionDelay = Uniform(25, 90);
    // Drawn once per attempt; unless noFlame is set, about one attempt in ten never catches.
    FWillIgnite = !FSettings.noFlame && Uniform(0, 1) >= kDudChance;
    // The run time restarts only on a fresh start from Standby, so retries after RestartWait count
    // toward the same run and its Maxtid limit.
    if (FState == MainState::Standby)
        FRunTime = 0;
    Enter(MainState::StartDose);
}

void BurnerModel::FailAttempt() {
    ++FFailedAttempts;
    // A FelInnanLarm of 0 or less counts as 1; with 3, the third failure without a flame in
    // between sets StartProblemLarm and restarts the count.
    if (FFailedAttempts >= std::max(1, FRegs.Value(Reg::FelInnanLarm))) {
        FAlarms |= Bit::StartProblemLarm;
        FFailedAttempts = 0;
    }
    // This enters RestartWait even when the alarm was just raised; UpdateAlarms later in the same
    // tick moves on to Alarm if LarmMask covers the bit.
    Enter(MainState::RestartWait);
}

double BurnerModel::Regulate(bool reduced) {
    const double low = FRegs.Value(Reg::PulsKvotMin);
    const double high = FRegs.Value(Reg::PulsKvotMax);
    // The range is never inverted: top is the larger limit, reduced mode may lower it to
    // Reduceringsprocent, and bottom drops to top when needed.
    double top = std::max(low, high);
    if (reduced)
        top = std::min(top, double(FRegs.Value(Reg::Reduceringsprocent)));
    const double bottom = std::min(low, top);

    const double error = FRegs.Value(Reg::TempSet) - FTemperature;
    const int denominator = FRegs.Value(Reg::KNamnare);
    // A KNamnare of 0 or less counts as 1.
    const double k = double(FRegs.Value(Reg::KTaljare)) / std::max(1, denominator);
    const double base = (low + high) / 2;
    // Example: limits of 20 and 40 give a base of 30; with K = 1, an error of 10 °C and an
    // integrator of 0, the feed is 30 + 0.1 * 10 = 31 %.
    const double unclipped =
        base + k * kProportionalWeight * error + FIntegrator * kIntegratorWeight;
    // The integrator stands still while the output is at a limit it pushes against.
    const bool pushesUp = unclipped >= top && error > 0;
    const bool pushesDown = unclipped <= bottom && error < 0;
    if (!pushesUp && !pushesDown) {
        const double time = std::max(1, FRegs.Value(Reg::Integrator));
        // Example: an error of 10 °C with an Integrator value of 50 adds 10 * 5 * 0.1 / 50 = 0.1
        // counts per tick.
        FIntegrator += error * kIntegratorGain * kTick / time;
        FIntegrator = std::clamp(FIntegrator, -kIntegratorLimit, kIntegratorLimit);
    }
    return std::clamp(unclipped, bottom, top);
}

void BurnerModel::Feed(double percent) {
    FFeedPercent = percent;
    // Within each Period the screw runs for the first Puls * percent / 100 seconds; a Puls of 10 s
    // at 50 % gives 5 s, never more than the period.
    const double period = std::max(kTick, Seconds(Reg::Period));
    FPeriodTime += kTick;
    // The loop keeps the phase inside the period, even if Period has just been shortened below it.
    while (FPeriodTime >= period)
        FPeriodTime -= period;
    const double onTime = std::min(period, Seconds(Reg::Puls) * percent / 100.0);
    // Feed is called after FOutputs1 is set for the state, so the screw bit adds to those outputs.
    if (FPeriodTime < onTime)
        FOutputs1 |= Bit::Skruv;
}

void BurnerModel::RunSequence() {
    using namespace MainState;
    FStateTime += kTick;
    if (FState != Standby && FState != Alarm)
        FRunTime += kTick;
    if (IsIgnitionState(FState) || FState == FlameSeen)
        FIgnitionTime += kTick;

    const bool active = FState != Standby && FState != Alarm;
    // Losing demand in any active state goes straight to AfterRun, before that state's own checks
    // run.
    if (active && !FDemandOn && FState != AfterRun) {
        Enter(AfterRun);
    }

    const bool flameSeen = FPhotoLevel >= kFlameSeenLevel;
    if (IsIgnitionState(FState)) {
        if (flameSeen) {
            FFailedAttempts = 0;
            Enter(FlameSeen);
        } else if (FIgnitionTime >= Seconds(Reg::VMax)) {
            FailAttempt();
        }
    }

    int out1 = 0;
    switch (FState) {
    case Standby:
        if (FDemandOn)
            BeginAttempt();
        break;
    case StartDose:
        if (FStateTime >= Seconds(Reg::T1))
            Enter(Ignition);
        break;
    case Ignition: {
        const double cycle = Seconds(Reg::T2) + Seconds(Reg::T2B);
        // A zero cycle skips the rotor pulses; otherwise the state lasts four cycles, for example
        // 4 * (2 s + 3 s) = 20 s.
        if (cycle <= 0 || FStateTime >= kRotorPulses * cycle)
            Enter(IgnitionWait);
        break;
    }
    case IgnitionWait:
        if (FStateTime >= Seconds(Reg::T3))
            Enter(RotorPulse);
        break;
    case RotorPulse:
        if (FStateTime >= Seconds(Reg::T4))
            Enter(SecondAir);
        break;
    case FlameSeen:
        // After the first 2 s in this state, a filtered level below kDarkLevel counts as the flame
        // lost.
        if (FPhotoLevel < kDarkLevel && FStateTime > 2.0) {
            FFotoTimeout = true;
            FailAttempt();
        } else if (FStateTime >= Seconds(Reg::VTill)) {
            FDriftTime = 0;
            FPeriodTime = 0;
            Enter(Running);
        }
        break;
    case Running: {
        // The dark time has to be unbroken: any tick at or above kDarkLevel resets it, so only 20
        // s of darkness in a row fail the attempt.
        FDarkTime = FPhotoLevel < kDarkLevel ? FDarkTime + kTick : 0;
        const double maxMinutes = FRegs.Value(Reg::Maxtid);
        if (FDarkTime >= kPhotoTimeout) {
            FFotoTimeout = true;
            FDarkTime = 0;
            FailAttempt();
        } else if (maxMinutes > 0 && FRunTime >= maxMinutes * 60) {
            // A run is limited in length; the burner runs out and starts afresh.
            Enter(AfterRun);
        }
        break;
    }
    case RestartWait:
        if (FStateTime >= Seconds(Reg::T7))
            BeginAttempt();
        break;
    case AfterRun:
        if (FStateTime >= Seconds(Reg::T8))
            Enter(Standby);
        break;
    case Alarm:
        // Alarm ends only when no bit covered by LarmMask is still set, for example after a
        // LarmRegister write that clears those bits.
        if ((FAlarms & FRegs.Value(Reg::LarmMask)) == 0)
            Enter(Standby);
        break;
    default:
        break;
    }

    // The outputs of the state the tick ends in.
    FOutputs2 = 0;
    FFan = false;
    bool fans = true;
    switch (FState) {
    case Standby:
        FOutputs1 = FRegs.Value(Reg::Out1);
        FOutputs2 = FRegs.Value(Reg::Out2);
        FFan = FRegs.Value(Reg::PortC) & Bit::Flakt;
        FFeedPercent = 0;
        // The early return keeps the PC's outputs and skips the fan, pump, feed and run-time rules
        // below.
        return;
    case StartDose:
        out1 = Bit::Skruv | Bit::Rotor;
        break;
    case Ignition: {
        const double t2 = Seconds(Reg::T2);
        const double cycle = t2 + Seconds(Reg::T2B);
        out1 = Bit::Spiral;
        if (cycle > 0 && std::fmod(FStateTime, cycle) < t2)
            out1 |= Bit::Rotor;
        break;
    }
    case IgnitionWait:
    case SecondAir:
        out1 = Bit::Spiral;
        break;
    case RotorPulse:
        out1 = Bit::Rotor;
        break;
    case FlameSeen:
        out1 = Bit::Spiral | Bit::Rotor | Bit::DysPump;
        break;
    case Running:
        out1 = Bit::Rotor | Bit::DysPump;
        // The sintring bit is on for the last 5 s of every 300 s of Drift, for example from 295 s
        // to 300 s and from 595 s to 600 s.
        if (std::fmod(FDriftTime, kSinterEvery) >= kSinterEvery - kSinterLength)
            out1 |= Bit::Sintring;
        FDriftTime += kTick;
        break;
    case RestartWait:
        break;
    case AfterRun:
        out1 = Bit::Rotor;
        if (FStateTime < kAshScrewLength)
            out1 |= Bit::Askurmatning;
        break;
    case Alarm:
        // In Alarm the fans and damper stay off, and Larm is the only bit set in FOutputs2.
        fans = false;
        FOutputs2 = Bit::Larm;
        break;
    default:
        break;
    }
    if (fans) {
        out1 |= Bit::RokgasFlakt;
        FOutputs2 |= Bit::Spjall;
        FFan = true;
    }
    // The pump runs in every state but Standby once the temperature is above 60 °C, and always in
    // Running.
    if (FTemperature > 60 || FState == Running)
        out1 |= Bit::CirkPump;
    FOutputs1 = out1;
    if (FState == FlameSeen)
        Feed(FRegs.Value(Reg::PulsKvotMin));
    else if (FState == Running)
        Feed(Regulate(FDriftTime < Seconds(Reg::Reduceringstid)));
    else
        FFeedPercent = 0;
    if (FState == FlameSeen || FState == Running)
        FDriftMinutes += kTick / 60.0;
}

void BurnerModel::UpdatePhysics() {
    const bool screw = FOutputs1 & Bit::Skruv;
    const bool hotAir = FOutputs1 & Bit::Spiral;
    double feed = 0;
    if (screw && FPellets > 0) {
        feed = 1;
        FPellets = std::max(0.0, FPellets - kScrewKgPerSecond * kTick);
    }
    // The fuel follows the feed with a 30 s lag; from 0 with the screw on it reaches kFlameFuelMin
    // after 4 ticks (1 - (1 - 1/300)^4 ≈ 0.013).
    FFuel += (feed - FFuel) * kTick / kFuelLag;

    if (!FFlame) {
        if (hotAir)
            FHotAir += kTick;
        // Ignition needs all of these together: a catching attempt, enough hot-air time, enough
        // fuel, and the hot air still on.
        if (FWillIgnite && FHotAir >= FIgnitionDelay && FFuel >= kFlameFuelMin && hotAir)
            FFlame = true;
    } else if (FFuel < kFlameFuelMin) {
        FFlame = false;
    }

    // Example: flame at a burn rate of 0.02 with hot air gives a target of 20 + 150 + 5000 * 0.02
    // = 270 °C.
    const double target =
        kRoomTemperature + (hotAir ? kHotAirHeat : 0.0) + (FFlame ? kFlameHeat * FFuel : 0.0);
    const double lag = target > FTemperature ? kHeatingLag : kCoolingLag;
    FTemperature += (target - FTemperature) * kTick / lag;

    // The flame flickers: the photo cell sees it in 80..95 % of the ticks.
    FPhotoShare = std::clamp(FPhotoShare + Uniform(-0.01, 0.01), 0.80, 0.95);
    FPhoto = FFlame && Uniform(0, 1) < FPhotoShare;
    // If every tick sees flame, the level rises from 0 to 0.1, 0.19 and so on, and passes
    // kFlameSeenLevel after 9 ticks (1 - 0.9^9 ≈ 0.61).
    FPhotoLevel += ((FPhoto ? 1.0 : 0.0) - FPhotoLevel) * kTick / kPhotoLag;

    // Closing the damper resets the count, so a reopened damper takes the whole kDamperTravel
    // again before SpjallKvittens is cleared.
    FDamperOpen = (FOutputs2 & Bit::Spjall) ? FDamperOpen + kTick : 0;
}

void BurnerModel::UpdateAlarms() {
    int alarms = FAlarms;
    if (FPellets <= 0)
        alarms |= Bit::PelletsSlutLarm;
    if (FTemperature > FRegs.Value(Reg::LarmTemp))
        alarms |= Bit::MaxtempLarm;
    // Only bits missing from the LarmRegister point count as risen; two new bits add 2 to
    // LarmCounter, which stops at 0xFF.
    const int risen = alarms & ~FRegs.Value(Reg::LarmRegister);
    if (risen != 0) {
        const int counter = FRegs.Value(Reg::LarmCounter) + std::popcount(unsigned(risen));
        FRegs.Set(Reg::LarmCounter, std::min(counter, 0xFF));
    }
    FAlarms = alarms;
    // Only alarms covered by LarmMask stop the burner; the other alarms are still recorded in
    // FAlarms.
    if ((FAlarms & FRegs.Value(Reg::LarmMask)) && FState != MainState::Alarm)
        Enter(MainState::Alarm);
}

void BurnerModel::Publish() {
    int inputs = 0;
    if (FPhoto)
        inputs |= Bit::FotoCell;
    if (!FDemandOn)
        inputs |= Bit::Termostat;
    if (FPellets <= 0)
        inputs |= Bit::PelletsSlut;
    if (FDamperOpen < kDamperTravel)
        inputs |= Bit::SpjallKvittens;
    FRegs.Set(Reg::Inputs, inputs);

    FRegs.Set(Reg::Out1, FOutputs1);
    FRegs.Set(Reg::Out2, FOutputs2);
    // The other PortC bits are kept; only Flakt and Wdog are replaced, and Wdog toggles on every
    // tick.
    const int portC = (FRegs.Value(Reg::PortC) & ~(Bit::Flakt | Bit::Wdog)) |
                      (FFan ? Bit::Flakt : 0) | (FWatchdog ? Bit::Wdog : 0);
    FRegs.Set(Reg::PortC, portC);
    FRegs.Set(Reg::FotoState, FFotoTimeout ? Bit::FototimeOut : 0);

    const bool igniting = IsIgnitionState(FState) || FState == MainState::FlameSeen;
    const bool inRun = FState != MainState::Standby && FState != MainState::Alarm;
    FRegs.Set(Reg::Timer1, TimerValue(FStateTime));
    FRegs.Set(Reg::Timer2, igniting ? TimerValue(FIgnitionTime) : 0);
    FRegs.Set(Reg::Timer3, FFeedPercent > 0 ? TimerValue(FPeriodTime) : 0);
    FRegs.Set(Reg::Timer4, inRun ? TimerValue(FRunTime) : 0);

    FRegs.Set(Reg::MainState, FState);
    FRegs.Set(Reg::Matning, static_cast<int>(std::lround(FFeedPercent)));
    FRegs.Set(Reg::TermoState, FDemandOn                       ? TermoState::Demand
                               : FState == MainState::AfterRun ? TermoState::AfterRun
                                                               : TermoState::NoDemand);
    FRegs.Set(Reg::DriftTid, std::min(0xFFFF, static_cast<int>(FDriftMinutes)));
    FRegs.Set(Reg::Temperatur, std::max(0, static_cast<int>(std::lround(FTemperature))));
    FRegs.Set(Reg::LarmRegister, FAlarms);
    FRegs.Set(Reg::IntegratorIntern, static_cast<int>(std::lround(FIntegrator)));
}

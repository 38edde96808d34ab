#pragma once

#include "iotypes.h"

#include <cstddef>
#include <iterator>

// The controller's register map as the program knows it: every point with
// its code character, type, direction, scale and scan flag, and every bit.
// The order of the points is the order of the point list and so the
// round-robin order of the poll. Which box and lamp show them is the
// window's business (app/windowbindings.h).

enum class ScanMode {
    Off,      // read once after connecting and on "Uppdatera Skärm"
    On,       // read again and again
    Switched, // scanned while "Visa i realtid" is ticked
};

struct PointRow {
    const char* Title;
    char MsgCode;
    IOType Type;
    IODir Direction;
    double Scale;
    ScanMode Scan;
};

struct BitRow {
    const char* Point; // title of the point the bit belongs to
    int Bit;
    const char* IOName;
};

constexpr double kTimeScale = 0.065536; // seconds per raw unit of the timer points

// Titles are UTF-8.
inline constexpr PointRow kPointTable[] = {
    {"Inputs", 'C', IOType::sByte, IODir::In, 1.0, ScanMode::On},
    {"Out1", 'A', IOType::sByte, IODir::Out, 1.0, ScanMode::On},
    {"Out2", 'D', IOType::sByte, IODir::Out, 1.0, ScanMode::On},
    {"PortC", 'e', IOType::sByte, IODir::Out, 1.0, ScanMode::On},
    {"FotoState", 'Z', IOType::sByte, IODir::In, 1.0, ScanMode::On},
    {"Timer1", 'G', IOType::sWord, IODir::In, kTimeScale, ScanMode::Switched},
    {"Timer2", 'H', IOType::sWord, IODir::In, kTimeScale, ScanMode::Switched},
    {"Timer3", 'I', IOType::sWord, IODir::In, kTimeScale, ScanMode::Switched},
    {"Timer4", 'J', IOType::sWord, IODir::In, kTimeScale, ScanMode::Switched},
    {"T1", 'M', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"T2", 'N', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"T2B", 'Q', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"T3", 'O', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"T4", 'P', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"T5", '6', IOType::sWord, IODir::In, kTimeScale, ScanMode::On},
    {"T6", '5', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"T7", 'S', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"T8", 'T', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"VMax", 'R', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"VTill", '9', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"MainState", 'X', IOType::sByte, IODir::In, 1.0, ScanMode::Switched},
    {"Matning", 'L', IOType::sByte, IODir::In, 1.0, ScanMode::On},
    {"PORT_B", 'B', IOType::sByte, IODir::In, 1.0, ScanMode::Switched},
    {"PORT_E", 'E', IOType::sByte, IODir::In, 1.0, ScanMode::Off},
    {"LarmCounter", 'F', IOType::sByte, IODir::In, 1.0, ScanMode::On},
    {"TermoState", 'Y', IOType::sByte, IODir::In, 1.0, ScanMode::On},
    {"EEN_FelInnanLarm", 'K', IOType::sByte, IODir::In, 1.0, ScanMode::Off},
    {"EETempSet", 'U', IOType::sWord, IODir::In, 1.0, ScanMode::Off},
    {"EEPulsKvotMax", '1', IOType::sByte, IODir::In, 1.0, ScanMode::Off},
    {"EEPulsKvotMin", '2', IOType::sByte, IODir::In, 1.0, ScanMode::Off},
    {"EEReduceringstid", '3', IOType::sWord, IODir::In, kTimeScale, ScanMode::Off},
    {"EEReduceringsprocent", '4', IOType::sByte, IODir::In, 1.0, ScanMode::Off},
    {"EEDriftTid", '7', IOType::sWord, IODir::In, 1.0, ScanMode::On},
    {"EEDriftGrans", '8', IOType::sWord, IODir::In, 1.0, ScanMode::Off},
    {"Temperatur", 'a', IOType::sWord, IODir::In, 1.0, ScanMode::On},
    {"K-V\xc3\xa4rde N\xc3\xa4mnare", 'b', IOType::sByte, IODir::In, 1.0, ScanMode::Off},
    {"K-V\xc3\xa4rde T\xc3\xa4ljare", 'c', IOType::sByte, IODir::In, 1.0, ScanMode::Off},
    {"Integrator", 'd', IOType::sWord, IODir::In, 1.0, ScanMode::Off},
    {"Version", 'V', IOType::sString, IODir::In, 1.0, ScanMode::Off},
    {"LarmRegister", 'f', IOType::sByte, IODir::Out, 1.0, ScanMode::On},
    {"LarmMask", 'g', IOType::sByte, IODir::Out, 1.0, ScanMode::Off},
    {"EELarmTemp", 'h', IOType::sWord, IODir::In, 1.0, ScanMode::Off},
    {"EEMaxtid", 'i', IOType::sWord, IODir::In, 1.0, ScanMode::Off},
    {"IntegratorIntern", 'j', IOType::SignsWord, IODir::In, 1.0, ScanMode::On},
};

// Names are UTF-8.
inline constexpr BitRow kBitTable[] = {
    {"Inputs", 0, "FotoCell"},
    {"Inputs", 1, "Termostat"},
    {"Inputs", 2, "TermoTop"},
    {"Inputs", 3, "TermoBotten"},
    {"Inputs", 4, "PelletsSlut"},
    {"Inputs", 5, "Option"},
    {"Inputs", 6, "Spj\xc3\xa4llKvittens"},
    {"Inputs", 7, "F\xc3\xb6rregling"},
    {"Out1", 0, "Spiral"},
    {"Out1", 1, "R\xc3\xb6kgasFl\xc3\xa4kt"},
    {"Out1", 2, "CirkPump"},
    {"Out1", 3, "Skruv"},
    {"Out1", 4, "DysPump"},
    {"Out1", 5, "Rotor"},
    {"Out1", 6, "Sintring"},
    {"Out1", 7, "Askurmatning"},
    {"Out2", 0, "Larm"},
    {"Out2", 1, "Spjall"},
    {"PortC", 2, "Flakt"},
    {"PortC", 0, "Wdog"},
    {"FotoState", 0, "FototimeOut"},
    {"LarmRegister", 0, "F\xc3\xb6rreglingsLarm"},
    {"LarmRegister", 1, "UraskningsLarm"},
    {"LarmRegister", 2, "PelletsSlutLarm"},
    {"LarmRegister", 3, "StartProblemLarm"},
    {"LarmRegister", 4, "Maxtemp"},
    {"LarmRegister", 5, "R\xc3\xb6kgaslarm"},
    {"LarmRegister", 6, "Ej Anv\xc3\xa4nd3"},
    {"LarmRegister", 7, "Ej Anv\xc3\xa4nd4"},
    {"LarmMask", 0, ""},
    {"LarmMask", 1, ""},
    {"LarmMask", 2, ""},
    {"LarmMask", 3, ""},
    {"LarmMask", 4, ""},
    {"LarmMask", 5, ""},
    {"LarmMask", 6, ""},
    {"LarmMask", 7, ""},
};

constexpr std::size_t kPointCount = std::size(kPointTable);
constexpr std::size_t kBitCount = std::size(kBitTable);
static_assert(kPointCount == 44);
static_assert(kBitCount == 37);

#pragma once

#include "tcolor.h"

#include <cstddef>
#include <cstring>
#include <iterator>

// Where the main window shows the controller's points and bits: the edit
// box of each point that has one (by the point's title) and the lamp of
// each bit, with the lamp's colours. The points themselves are the core's
// (process/pointtable.h).

struct EditBinding {
    const char* Point; // title of the point (UTF-8)
    const char* Edit;  // object name of the edit box
    bool Typed;        // whether the box accepts typing
};

struct LampBinding {
    const char* Point; // title of the point the bit belongs to (UTF-8)
    int Bit;
    const char* Led; // object name of the lamp
    TColor OnColor;
    TColor OffColor;
};

inline constexpr EditBinding kEditBindings[] = {
    {"Timer1", "EditTimer1", false},
    {"Timer2", "EditTimer2", false},
    {"Timer3", "EditTimer3", false},
    {"Timer4", "EditTimer4", false},
    {"T1", "Edit7", true},
    {"T2", "Edit8", true},
    {"T2B", "Edit9", true},
    {"T3", "Edit10", true},
    {"T4", "Edit11", true},
    {"T5", "Edit12", true},
    {"T6", "Edit13", true},
    {"T7", "Edit14", true},
    {"T8", "Edit15", true},
    {"VMax", "Edit16", true},
    {"VTill", "Edit17", true},
    {"MainState", "EditMainState", false},
    {"Matning", "EditMatning", false},
    {"PORT_B", "EditPortB", false},
    {"PORT_E", "EditPortE", false},
    {"LarmCounter", "EditLarmCounter", false},
    {"TermoState", "EditTermoState", false},
    {"EEN_FelInnanLarm", "EditFelInnanLarm", true},
    {"EETempSet", "EditTempSetpoint", true},
    {"EEPulsKvotMax", "EditPulskvotMax", true},
    {"EEPulsKvotMin", "EditPulskvotMin", true},
    {"EEReduceringstid", "EditReduceringsTid", true},
    {"EEReduceringsprocent", "EditReduceringsProcent", true},
    {"EEDriftTid", "EditDriftTid", false},
    {"EEDriftGrans", "EditDriftGrans", true},
    {"Temperatur", "EditTemperatur", false},
    {"K-V\xc3\xa4rde N\xc3\xa4mnare", "EditPN", true},
    {"K-V\xc3\xa4rde T\xc3\xa4ljare", "EditPT", true},
    {"Integrator", "EditIntegrator", true},
    {"Version", "EditVersion", false},
    {"LarmMask", "EditLarmMask", false},
    {"EELarmTemp", "EditLarmTemp", true},
    {"EEMaxtid", "EditMaxTid", true},
    {"IntegratorIntern", "EditIntegratorIntern", false},
};

inline constexpr LampBinding kLampBindings[] = {
    {"Inputs", 0, "Led2", clYellow, clBtnFace},     {"Inputs", 1, "Led3", clBtnFace, clLime},
    {"Inputs", 2, "Led4", clBtnFace, clLime},       {"Inputs", 3, "Led5", clBtnFace, clLime},
    {"Inputs", 4, "Led6", clBtnFace, clLime},       {"Inputs", 5, "Led7", clBtnFace, clLime},
    {"Inputs", 6, "Led8", clBtnFace, clLime},       {"Inputs", 7, "Led9", clBtnFace, clLime},
    {"Out1", 0, "Led10", clRed, clBtnFace},         {"Out1", 1, "Led11", clRed, clBtnFace},
    {"Out1", 2, "Led12", clRed, clBtnFace},         {"Out1", 3, "Led13", clRed, clBtnFace},
    {"Out1", 4, "Led14", clRed, clBtnFace},         {"Out1", 5, "Led15", clRed, clBtnFace},
    {"Out1", 6, "Led16", clRed, clBtnFace},         {"Out1", 7, "Led17", clRed, clBtnFace},
    {"Out2", 0, "Led18", clRed, clBtnFace},         {"Out2", 1, "Led19", clRed, clBtnFace},
    {"PortC", 2, "Led20", clRed, clBtnFace},        {"PortC", 0, "Led25", clRed, clBtnFace},
    {"FotoState", 0, "Led1", clYellow, clBtnFace},  {"LarmRegister", 0, "Led21", clRed, clBtnFace},
    {"LarmRegister", 1, "Led22", clRed, clBtnFace}, {"LarmRegister", 2, "Led23", clRed, clBtnFace},
    {"LarmRegister", 3, "Led24", clRed, clBtnFace}, {"LarmRegister", 4, "Led26", clRed, clBtnFace},
    {"LarmRegister", 5, "Led27", clRed, clBtnFace}, {"LarmRegister", 6, "Led28", clRed, clBtnFace},
    {"LarmRegister", 7, "Led29", clRed, clBtnFace}, {"LarmMask", 0, "Led30", clRed, clBtnFace},
    {"LarmMask", 1, "Led31", clRed, clBtnFace},     {"LarmMask", 2, "Led32", clRed, clBtnFace},
    {"LarmMask", 3, "Led33", clRed, clBtnFace},     {"LarmMask", 4, "Led34", clRed, clBtnFace},
    {"LarmMask", 5, "Led35", clRed, clBtnFace},     {"LarmMask", 6, "Led36", clRed, clBtnFace},
    {"LarmMask", 7, "Led37", clRed, clBtnFace},
};

static_assert(std::size(kLampBindings) == 37);

// The object name of a point's edit box, or none.
inline const char* EditNameOf(const char* point) {
    for (const EditBinding& row : kEditBindings)
        if (std::strcmp(row.Point, point) == 0)
            return row.Edit;
    return nullptr;
}

// The object name of a bit's lamp, or none.
inline const char* LampNameOf(const char* point, int bit) {
    for (const LampBinding& row : kLampBindings)
        if (row.Bit == bit && std::strcmp(row.Point, point) == 0)
            return row.Led;
    return nullptr;
}

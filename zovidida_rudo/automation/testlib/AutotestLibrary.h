#pragma once

#include "automation/AutomationApi.h"

// What the test autotest library saw, read back by the test through "autotest_results".
extern "C" {

struct AutotestResults {
    int initCalls;
    int frames;
    int apiVersionMatches;
    // The input snapshot walked in the second frame.
    int eventsSeen;
    InputEventDescriptor_t events[8];
    // The code after each failing call, indexed by the code expected.
    int codes[10];
    char okText[64];
    float okPosX;
    int guidedBound;
    // Frame 2: an element the test destroyed after frame 1.
    int deadTextIsNull;
    int deadPosIsNaN;
    int deadSiblingCode;
};

}

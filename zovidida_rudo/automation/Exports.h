#pragma once

#include <string>
#include <vector>

#include "automation/AutomationApi.h"
#include "automation/Automator.h"
#include "f2/core/UIInput.h"

// The variables a library may bind by symbol name; the loading program exports them.
extern "C" {
extern AutomationApi_t api;
extern unsigned char aaexternal;
extern unsigned char aaoverlays;
extern unsigned char aanetwork;
extern std::string aacookie;
extern unsigned char aaguided;
extern std::string aalastlink;
extern OpaqueElement_t* lastValid;
extern FrameCallback_t frameCallback;
extern int LastError;
extern std::vector<F2::UIInput::Event> eventQueue;
extern automation::TrafficSniffer ts;
}

namespace automation::detail {

// Holds the text of the last text-returning table call.
const char* returnText(std::string text);

// Table functions defined by the other parts of the hook.
void fillValueSlots(AutomationApi_t& table);
void fillTrafficSlots(AutomationApi_t& table);
void fillElementSlots(AutomationApi_t& table);
std::string tempDirectory();

} // namespace automation::detail

namespace automation {

// The view the view source names current; null without one.
IAutomationView* currentAutomationView();

} // namespace automation

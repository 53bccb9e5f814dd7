#include "AutotestLibrary.h"

#include <cmath>
#include <cstring>

// Drives the client as an automated test would: binds the hook's variables, clicks in the
// first frame and reads everything back in the second.

extern "C" {
extern unsigned char aaguided;
extern int LastError;

AutotestResults autotest_results{};
}

namespace {

AutomationApi_t* g_api = nullptr;
OpaqueElement_t* g_temp = nullptr;

template <typename Fn>
Fn call(AutomationSlot slot)
{
    return reinterpret_cast<Fn>(g_api->slots[slot]);
}

int lastError()
{
    return call<IntFn_t>(SlotGetLastError)();
}

void pushClick(int x, int y)
{
    InputEventDescriptor_t move{};
    move.type = AutomationInputPointer;
    move.a = x;
    std::memcpy(move.b, &y, sizeof(y));
    move.flag = 1;
    InputEventDescriptor_t press{};
    press.type = AutomationInputMouseButton;
    press.flag = 1;
    InputEventDescriptor_t release{};
    release.type = AutomationInputMouseButton;
    auto push = call<PushInputFn_t>(SlotPushInputEvent);
    push(&move);
    push(&press);
    push(&release);
}

void firstFrame()
{
    auto query = call<QueryFn_t>(SlotGetElementViaQuery);
    OpaqueElement_t* ok = query(nullptr, "Button#ok");
    const char* text = call<ElementTextFn_t>(SlotGetElementEffectiveText)(ok);
    if (text)
        std::strncpy(autotest_results.okText, text, sizeof(autotest_results.okText) - 1);
    autotest_results.okPosX = call<ElementFloatFn_t>(SlotGetElementAbsPosX)(ok);
    g_temp = query(nullptr, ".temporary");

    int* codes = autotest_results.codes;
    query(nullptr, nullptr);
    codes[2] = lastError();
    call<TextFn_t>(SlotGetScreenshotBase64)();
    codes[3] = lastError();
    call<PlotterValueFn_t>(SlotGetPlotterValue)(ok, "timeline");
    codes[4] = lastError();
    call<TrafficDumpFn_t>(SlotGetTrafficDump)(10);
    codes[5] = lastError();
    call<ValueBoolFn_t>(SlotGetValueBool)("no-such-value");
    codes[6] = lastError();
    call<ViewNameFn_t>(SlotGetViewName)(nullptr);
    codes[8] = lastError();
    call<GetFeatureFn_t>(SlotGetFeatureState)("no-such-feature");
    codes[9] = lastError();
    call<TextFn_t>(SlotGetApiVersion)();
    codes[0] = LastError == lastError() ? 0 : -1; // the exported variable and getLastError agree

    pushClick(40, 50);
}

void secondFrame()
{
    auto next = call<NextInputFn_t>(SlotGetNextInputEvent);
    InputIndexer_t* cursor = nullptr;
    InputEventDescriptor_t event{};
    while ((cursor = next(&event, cursor)) != nullptr) {
        if (autotest_results.eventsSeen < 8)
            autotest_results.events[autotest_results.eventsSeen] = event;
        ++autotest_results.eventsSeen;
    }
    autotest_results.deadTextIsNull = call<ElementTextFn_t>(SlotGetElementEffectiveText)(g_temp) == nullptr;
    autotest_results.codes[1] = lastError();
    autotest_results.deadPosIsNaN = std::isnan(call<ElementFloatFn_t>(SlotGetElementPosX)(g_temp));
    call<ElementToElementFn_t>(SlotGetNextSibling)(g_temp);
    autotest_results.deadSiblingCode = lastError();
}

void onFrame()
{
    ++autotest_results.frames;
    if (autotest_results.frames == 1)
        firstFrame();
    else if (autotest_results.frames == 2)
        secondFrame();
}

} // namespace

extern "C" __attribute__((visibility("default"))) int init(AutomationApi_t* table)
{
    g_api = table;
    ++autotest_results.initCalls;
    autotest_results.apiVersionMatches = std::strcmp(call<TextFn_t>(SlotGetApiVersion)(), "initial") == 0;
    call<SetValueBoolFn_t>(SlotSetValueBool)("guided", true);
    autotest_results.guidedBound = aaguided == 0; // the client never writes it
    call<SetFrameCallbackFn_t>(SlotSetOnFrameCallback)(&onFrame);
    return 0;
}

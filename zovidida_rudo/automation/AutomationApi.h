#pragma once

// The plain C interface handed to an autotest library: handle types, the input record and
// the 64-slot function table. A library includes only this header.

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueElement OpaqueElement_t;
typedef struct OpaqueView OpaqueView_t;
typedef struct ClassIndexer ClassIndexer_t;
typedef struct InputIndexer InputIndexer_t;
typedef struct NetworkFrameDescriptor NetworkFrameDescriptor_t;
typedef struct FrameIndexer FrameIndexer_t;

// 16 bytes, little-endian; the meaning of offsets 4 to 12 depends on the type.
typedef struct InputEventDescriptor {
    int32_t type;
    int32_t a;
    uint8_t b[4];
    uint8_t flag;
    uint8_t reserved[3];
} InputEventDescriptor_t;

enum AutomationInputType {
    AutomationInputKey = 0,
    AutomationInputPointer = 1,
    AutomationInputChar = 2,
    AutomationInputMouseButton = 3,
    AutomationInputWheel = 4,
};

enum AutomationError {
    AutomationOk = 0,
    AutomationBadElement = 1,
    AutomationNullText = 2,
    AutomationNoScreenshot = 3,
    AutomationNoChartFact = 4,
    AutomationNotRecording = 5,
    AutomationUnknownValue = 6,
    AutomationNullView = 8,
    AutomationNoFeature = 9,
};

typedef void (*AutomationSlot_t)(void);

typedef struct AutomationApi {
    AutomationSlot_t slots[64];
} AutomationApi_t;

typedef int (*AutomationInit_t)(AutomationApi_t*);

// Slot numbers and the signature of each slot.
enum AutomationSlot {
    SlotGetApiVersion = 0,
    SlotGetLastError = 1,
    SlotGetHostVersion = 2,
    SlotRequestExit = 3,
    SlotSetOnFrameCallback = 4,
    SlotGetElementViaQuery = 5,
    SlotGetElementViaQueryAll = 6,
    SlotGetNextQueryResult = 7,
    SlotGetFirstChild = 8,
    SlotGetNextSibling = 9,
    SlotGetParent = 10,
    SlotGetRoot = 11,
    SlotGetLegacyClassName = 12,
    SlotGetElementJsonView = 13,
    SlotGetNextClass = 14,
    SlotGetClassName = 15,
    SlotGetElementEffectiveText = 17,
    SlotGetElementLocalizationToken = 18,
    SlotIsElementVisible = 20,
    SlotGetElementPosX = 25,
    SlotGetElementPosY = 26,
    SlotGetElementSizeX = 27,
    SlotGetElementSizeY = 28,
    SlotGetElementAbsPosX = 29,
    SlotGetElementAbsPosY = 30,
    SlotGetElementAbsSizeX = 31,
    SlotGetElementAbsSizeY = 32,
    SlotIsElementSelected = 34,
    SlotGetCurrentView = 35,
    SlotGetViewName = 36,
    SlotGetValueJson = 40,
    SlotGetValueString = 41,
    SlotGetValueBool = 42,
    SlotGetValueInt = 43,
    SlotGetValueReal = 44,
    SlotSetValueJson = 45,
    SlotSetValueString = 46,
    SlotSetValueBool = 47,
    SlotSetValueInt = 48,
    SlotSetValueReal = 49,
    SlotLog = 50,
    SlotGetScreenshotBase64 = 51,
    SlotPushInputEvent = 52,
    SlotGetNextInputEvent = 53,
    SlotStartNetworkRecorder = 54,
    SlotStopNetworkRecorder = 55,
    SlotGetNextNetworkFrame = 56,
    SlotGetUserConfig = 57,
    SlotGetPerfStats = 58,
    SlotSetFeatureState = 59,
    SlotGetFeatureState = 60,
    SlotGetPlotterValue = 61,
    SlotGetTrafficDump = 62,
    SlotRequestAction = 63,
};

typedef void (*FrameCallback_t)(void);
typedef const char* (*TextFn_t)(void);
typedef int (*IntFn_t)(void);
typedef void (*VoidFn_t)(void);
typedef void (*SetFrameCallbackFn_t)(FrameCallback_t);
typedef OpaqueElement_t* (*QueryFn_t)(OpaqueElement_t*, const char*);
typedef OpaqueElement_t* (*ElementToElementFn_t)(OpaqueElement_t*);
typedef OpaqueElement_t* (*ViewToElementFn_t)(OpaqueView_t*);
typedef const char* (*ElementTextFn_t)(OpaqueElement_t*);
typedef ClassIndexer_t* (*NextClassFn_t)(OpaqueElement_t*, ClassIndexer_t*);
typedef const char* (*ClassNameFn_t)(ClassIndexer_t*);
typedef bool (*ElementBoolFn_t)(OpaqueElement_t*);
typedef float (*ElementFloatFn_t)(OpaqueElement_t*);
typedef OpaqueView_t* (*CurrentViewFn_t)(void);
typedef const char* (*ViewNameFn_t)(OpaqueView_t*);
typedef const char* (*ValueTextFn_t)(const char*);
typedef bool (*ValueBoolFn_t)(const char*);
typedef int (*ValueIntFn_t)(const char*);
typedef double (*ValueRealFn_t)(const char*);
typedef void (*SetValueTextFn_t)(const char*, const char*);
typedef void (*SetValueBoolFn_t)(const char*, bool);
typedef void (*SetValueIntFn_t)(const char*, int);
typedef void (*SetValueRealFn_t)(const char*, double);
typedef void (*LogFn_t)(const char*);
typedef bool (*PushInputFn_t)(const InputEventDescriptor_t*);
typedef InputIndexer_t* (*NextInputFn_t)(InputEventDescriptor_t*, InputIndexer_t*);
typedef FrameIndexer_t* (*NextNetworkFrameFn_t)(NetworkFrameDescriptor_t*, FrameIndexer_t*);
typedef void (*SetFeatureFn_t)(const char*, const char*, const char*, bool);
typedef const char* (*GetFeatureFn_t)(const char*);
typedef const char* (*PlotterValueFn_t)(OpaqueElement_t*, const char*);
typedef const char* (*TrafficDumpFn_t)(int);
typedef const char* (*RequestActionFn_t)(OpaqueElement_t*, uint32_t, const char*);

#ifdef __cplusplus
}
#endif

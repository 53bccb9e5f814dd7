#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace F2::csstransition {

// One per transitionable property; 17 marks an unrecognised name.
enum ValueType : std::int32_t {
    X = 0,
    Y = 1,
    Width = 2,
    Height = 3,
    Opacity = 4,
    Alpha = 5,
    Color = 6,
    FontScale = 7,
    MarginTop = 8,
    MarginLeft = 9,
    MarginBottom = 10,
    MarginRight = 11,
    Margins = 12,
    Scale = 13,
    Angle = 14,
    Pivot = 15,
    All = 16,
    Unknown = 17,
};

enum TransitionState : std::int32_t { Started = 0, Changed = 1, Finished = 2 };

using TimingFunction = float (*)(float);

float linear(float p);
float ease(float p);
float easeIn(float p);
float easeOut(float p);
float easeInOut(float p);

// Property names of transition texts.
const std::map<std::string, ValueType, std::less<>>& SupportedTransitions();
// Timing-function names of transition texts.
const std::map<std::string, TimingFunction, std::less<>>& TimingFunctions();

// A decimal number followed by "ms" or "s", in whole milliseconds; -1 for anything else.
std::int64_t ResolveDuration(std::string_view text);

struct ShortTransition {
    ValueType property = Unknown;
    TimingFunction function = nullptr;
    std::int64_t duration = 0;
    std::int64_t delay = -1;

    bool isValid() const { return property != Unknown && function && duration > 0 && delay >= 0; }
};

// The valid entries of a transition text such as "opacity 300ms ease-out 100ms, x 1s".
std::vector<ShortTransition> extract(std::string_view text);

// The process-wide speed factor that divides every duration.
extern float TransitionSpeed;

// The clock transitions are timed on, in milliseconds: the platform core's now_ms when a
// core exists (so an injected test clock drives them), else the steady clock.
std::int64_t nowMs();

class CSSTransitionAnimation {
public:
    static constexpr std::int64_t NeverStarted = INT64_MIN;

    // True, stamping the start time, when the animation was never started before.
    bool isFirstStart();
    // Begins after the delay; false and nothing done while running.
    bool start();
    // Returns the running flag and clears it.
    bool stop();
    // Progress 0..1; clears running at the end time.
    float update();
    bool isRunning() const { return m_running; }

    static void setSpeed(float speed);
    static float getSpeed();

    void setDelay(std::int64_t ms) { m_delay = ms; }
    void setDuration(std::int64_t ms) { m_duration = ms; }
    void setFunction(TimingFunction function) { m_function = function; }
    std::int64_t getDelay() const { return m_delay; }
    std::int64_t getDuration() const { return m_duration; }
    TimingFunction getFunction() const { return m_function; }

private:
    std::int64_t m_startTime = NeverStarted;
    std::int64_t m_endTime = 0;
    std::int64_t m_delay = 0;
    std::int64_t m_duration = 0;
    TimingFunction m_function = nullptr;
    bool m_running = false;
};

} // namespace F2::csstransition

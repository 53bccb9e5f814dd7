#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace F2 {

// An in-process profiler for developers. Code under measurement records into numbered items,
// under small keys, durations (ns), time stamps of the monotonic clock and integer statuses;
// once per frame render() can draw every value as text over the canvas, and reset() starts
// the next frame's measurement.
//
// Threads: apart from the first-use creation of the profiler, everything runs on the frame
// thread; nothing locks.
class DebugProfiler {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    struct TimeValues {
        std::uint64_t last = 0;
        std::uint64_t min = 0;
        std::uint64_t max = 0;
        std::string name;
    };

    struct TimeStampValues {
        TimePoint time{};
        std::string name;
    };

    struct StatusValues {
        std::int32_t current = 0;
        std::int32_t min = 0;
        std::int32_t max = 0;
        std::int32_t defaultValue = 0;
        std::string name;
    };

    class Item {
    public:
        using DurationFilter = bool (*)(std::uint32_t key, std::uint64_t ns, std::uint64_t ms);
        using TimeStampFilter = bool (*)(std::uint32_t key, TimePoint time);
        using StatusFilter = bool (*)(std::uint32_t key, std::int32_t value);
        using IncrementFilter = bool (*)(std::uint32_t key, std::int32_t increment);

        // Asked before a value is stored; false drops the value.
        DurationFilter durationFilter = nullptr;
        TimeStampFilter timeStampFilter = nullptr;
        StatusFilter statusFilter = nullptr;
        IncrementFilter incrementFilter = nullptr;

        bool enabled = true;
        bool showDurations = true;
        bool showTimeStamps = false;
        bool showStatuses = false;
        bool keepDurations = false;
        bool keepStatuses = false;

        // The name forms name only an entry that did not exist before the call.
        void setDuration(std::uint32_t key, std::uint64_t ns);
        void setDuration(std::uint32_t key, std::uint64_t ns, const std::string& name);
        void setDurationName(std::uint32_t key, const std::string& name);

        void setTimeStamp(std::uint32_t key, TimePoint time);
        void setTimeStamp(std::uint32_t key);
        void setTimeStamp(std::uint32_t key, TimePoint time, const std::string& name);
        void setTimeStamp(std::uint32_t key, const std::string& name);
        void setTimeStampName(std::uint32_t key, const std::string& name);

        void setStatus(std::uint32_t key, std::int32_t value);
        void setStatus(std::uint32_t key, std::int32_t value, const std::string& name);
        void incrementStatus(std::uint32_t key, std::int32_t increment);
        void incrementStatus(std::uint32_t key, std::int32_t increment, const std::string& name);
        void setStatusName(std::uint32_t key, const std::string& name);
        void setStatusDefault(std::uint32_t key, std::int32_t value);

        // Measures the time since the key's time stamp (0 the first time) and restarts it;
        // with accumulate the time adds to the key's current duration.
        void updateTime(std::uint32_t key, bool accumulate);

        std::uint64_t getDuration(std::uint32_t key) const;
        TimePoint getTimeStamp(std::uint32_t key) const;
        std::int32_t getStatus(std::uint32_t key) const;

        bool isDurationExists(std::uint32_t key) const { return m_durations.count(key) != 0; }
        bool isTimeStampExists(std::uint32_t key) const { return m_timeStamps.count(key) != 0; }
        bool isStatuseExists(std::uint32_t key) const { return m_statuses.count(key) != 0; }

        const std::unordered_map<std::uint32_t, TimeValues>& getDurations() const { return m_durations; }
        const std::unordered_map<std::uint32_t, TimeStampValues>& getTimeStamps() const { return m_timeStamps; }
        const std::unordered_map<std::uint32_t, StatusValues>& getStatuses() const { return m_statuses; }

        std::string getDurationName(std::uint32_t key) const;
        std::string getTimeStampName(std::uint32_t key) const;
        std::string getStatusName(std::uint32_t key) const;
        std::string getDurationRenderName(std::uint32_t key) const;
        std::string getTimeStampRenderName(std::uint32_t key) const;
        std::string getStatusRenderName(std::uint32_t key) const;

        void resetDurations();
        void resetStatuses();
        void remove(std::uint32_t key);

        void setName(const std::string& name) { m_name = name; }
        const std::string& getName() const { return m_name; }

    private:
        std::unordered_map<std::uint32_t, TimeValues> m_durations;
        std::unordered_map<std::uint32_t, TimeStampValues> m_timeStamps;
        std::unordered_map<std::uint32_t, StatusValues> m_statuses;
        std::string m_name;
    };

    using UpdateFunction = void (*)();

    static DebugProfiler& instance();

    // The item, created with default values when absent. References stay valid until clear().
    Item& get(std::uint32_t id);
    // As get; a new item takes the name, an existing one keeps its own.
    Item& get(std::uint32_t id, const std::string& name);
    std::string getRenderName(std::uint32_t id) const;

    void setTagText(std::uint32_t id, const std::string& text) { m_tagTexts[id] = text; }
    std::string getTagText(std::uint32_t id) const;
    void setTagNumber(std::uint32_t id, std::int32_t number) { m_tagNumbers[id] = number; }
    std::int32_t getTagNumber(std::uint32_t id) const;

    // Removes every item; the tags stay.
    void clear() { m_items.clear(); }
    // Starts a frame: durations and statuses back to 0 and their defaults, unless kept.
    void reset();
    // Draws the recorded values over the canvas of the renderer (see DebugProfiler.cpp).
    void render();
    // Called at the start of every render; a second non-null function replaces the first
    // and is logged as a likely mistake.
    void setUpdateFunction(UpdateFunction function);

    const std::unordered_map<std::uint32_t, Item>& items() const { return m_items; }

    // render draws nothing while this is false.
    bool enabled = false;

    // The item render uses to time itself.
    static constexpr std::uint32_t TextAssemblerItem = 9999;

private:
    DebugProfiler() = default;

    std::unordered_map<std::uint32_t, Item> m_items;
    std::unordered_map<std::uint32_t, std::string> m_tagTexts;
    std::unordered_map<std::uint32_t, std::int32_t> m_tagNumbers;
    UpdateFunction m_updateFunction = nullptr;
};

DebugProfiler& profiler();
DebugProfiler::Item& profilerGet(std::uint32_t id);
DebugProfiler::Item& profilerGet(std::uint32_t id, const std::string& name);

// Times a scope into an item's key: starts the key's time stamp when made, records the
// elapsed time when destroyed (adding to the frame's total with accumulate), and with a
// non-zero increment also counts the scope in the key's status.
class AutoTimer {
public:
    AutoTimer(DebugProfiler::Item& item, std::uint32_t id, const std::string& name, bool accumulate,
              std::int32_t statusIncrement);
    AutoTimer(DebugProfiler::Item& item, std::uint32_t id, const std::string& name, bool accumulate);
    AutoTimer(DebugProfiler::Item& item, std::uint32_t id, bool accumulate);
    ~AutoTimer();
    AutoTimer(const AutoTimer&) = delete;
    AutoTimer& operator=(const AutoTimer&) = delete;

private:
    DebugProfiler::Item& item;
    std::uint32_t id;
    std::string name;
    bool accumulate;
    std::int32_t statusIncrement;
};

} // namespace F2

#include "f2/core/DebugProfiler.h"

#include <algorithm>

#include <fmt/format.h>

#include "f2/core/Color.h"
#include "f2/core/MVRenderer.h"
#include "f2/core/MVTypesettedString.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

// Milliseconds as the overlay prints them: truncated, then taken modulo 2^32.
std::uint32_t toMs(std::uint64_t ns)
{
    return static_cast<std::uint32_t>(ns / 1000000u);
}

std::uint32_t toMs(DebugProfiler::TimePoint time)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return toMs(static_cast<std::uint64_t>(ns));
}

template <typename Map>
std::string nameIn(const Map& map, std::uint32_t key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.name;
}

template <typename Map>
std::string renderNameIn(const Map& map, std::uint32_t key, const char* prefix, const char* missingPrefix)
{
    const auto it = map.find(key);
    if (it == map.end())
        return missingPrefix + std::to_string(key);
    return it->second.name.empty() ? prefix + std::to_string(key) : it->second.name;
}

// Names the entry only when the call created it.
template <typename Map, typename Record>
void nameIfNew(Map& map, std::uint32_t key, const std::string& name, Record&& record)
{
    const bool existed = map.count(key) != 0;
    record();
    if (!existed)
        map[key].name = name;
}

} // namespace

// --- Item ---------------------------------------------------------------------------------

void DebugProfiler::Item::setDuration(std::uint32_t key, std::uint64_t ns)
{
    if (durationFilter && !durationFilter(key, ns, ns / 1000000u))
        return;
    const auto found = m_durations.find(key);
    auto& entry = found == m_durations.end() ? m_durations[key] : found->second;
    if (found != m_durations.end()) {
        entry.min = std::min(entry.min, ns);
        entry.max = std::max(entry.max, ns);
    } else {
        entry.min = ns;
        entry.max = ns;
    }
    entry.last = ns;
    // A duration measured by updateTime is named after the time stamp that started it.
    if (entry.name.empty()) {
        if (const auto stamp = m_timeStamps.find(key); stamp != m_timeStamps.end())
            entry.name = stamp->second.name;
    }
}

void DebugProfiler::Item::setDuration(std::uint32_t key, std::uint64_t ns, const std::string& name)
{
    nameIfNew(m_durations, key, name, [&] { setDuration(key, ns); });
}

void DebugProfiler::Item::setDurationName(std::uint32_t key, const std::string& name)
{
    m_durations[key].name = name;
}

void DebugProfiler::Item::setTimeStamp(std::uint32_t key, TimePoint time)
{
    if (timeStampFilter && !timeStampFilter(key, time))
        return;
    m_timeStamps[key].time = time;
}

void DebugProfiler::Item::setTimeStamp(std::uint32_t key)
{
    setTimeStamp(key, Clock::now());
}

void DebugProfiler::Item::setTimeStamp(std::uint32_t key, TimePoint time, const std::string& name)
{
    nameIfNew(m_timeStamps, key, name, [&] { setTimeStamp(key, time); });
}

void DebugProfiler::Item::setTimeStamp(std::uint32_t key, const std::string& name)
{
    setTimeStamp(key, Clock::now(), name);
}

void DebugProfiler::Item::setTimeStampName(std::uint32_t key, const std::string& name)
{
    m_timeStamps[key].name = name;
}

void DebugProfiler::Item::setStatus(std::uint32_t key, std::int32_t value)
{
    if (statusFilter && !statusFilter(key, value))
        return;
    const auto found = m_statuses.find(key);
    auto& entry = found == m_statuses.end() ? m_statuses[key] : found->second;
    if (found != m_statuses.end()) {
        entry.min = std::min(entry.min, value);
        entry.max = std::max(entry.max, value);
    } else {
        entry.min = value;
        entry.max = value;
    }
    entry.current = value;
}

void DebugProfiler::Item::setStatus(std::uint32_t key, std::int32_t value, const std::string& name)
{
    nameIfNew(m_statuses, key, name, [&] { setStatus(key, value); });
}

void DebugProfiler::Item::incrementStatus(std::uint32_t key, std::int32_t increment)
{
    if (incrementFilter && !incrementFilter(key, increment))
        return;
    auto& entry = m_statuses[key];
    entry.min = std::max(entry.min, increment);
    entry.current += increment;
    entry.max = std::max(entry.max, entry.current);
}

void DebugProfiler::Item::incrementStatus(std::uint32_t key, std::int32_t increment, const std::string& name)
{
    nameIfNew(m_statuses, key, name, [&] { incrementStatus(key, increment); });
}

void DebugProfiler::Item::setStatusName(std::uint32_t key, const std::string& name)
{
    m_statuses[key].name = name;
}

void DebugProfiler::Item::setStatusDefault(std::uint32_t key, std::int32_t value)
{
    m_statuses[key].defaultValue = value;
}

void DebugProfiler::Item::updateTime(std::uint32_t key, bool accumulate)
{
    const auto now = Clock::now();
    const auto stamp = m_timeStamps.find(key);
    const auto previous = stamp == m_timeStamps.end() ? now : stamp->second.time;
    setTimeStamp(key, now);
    auto elapsed =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - previous).count());
    if (accumulate)
        elapsed += getDuration(key);
    setDuration(key, elapsed);
}

std::uint64_t DebugProfiler::Item::getDuration(std::uint32_t key) const
{
    const auto it = m_durations.find(key);
    return it == m_durations.end() ? 0 : it->second.last;
}

DebugProfiler::TimePoint DebugProfiler::Item::getTimeStamp(std::uint32_t key) const
{
    const auto it = m_timeStamps.find(key);
    return it == m_timeStamps.end() ? TimePoint{} : it->second.time;
}

std::int32_t DebugProfiler::Item::getStatus(std::uint32_t key) const
{
    const auto it = m_statuses.find(key);
    return it == m_statuses.end() ? 0 : it->second.current;
}

std::string DebugProfiler::Item::getDurationName(std::uint32_t key) const
{
    return nameIn(m_durations, key);
}

std::string DebugProfiler::Item::getTimeStampName(std::uint32_t key) const
{
    return nameIn(m_timeStamps, key);
}

std::string DebugProfiler::Item::getStatusName(std::uint32_t key) const
{
    return nameIn(m_statuses, key);
}

std::string DebugProfiler::Item::getDurationRenderName(std::uint32_t key) const
{
    return renderNameIn(m_durations, key, "duration_", "NO_DURATION_KEY_");
}

std::string DebugProfiler::Item::getTimeStampRenderName(std::uint32_t key) const
{
    return renderNameIn(m_timeStamps, key, "timestamp_", "NO_TIMESTAMP_KEY_");
}

std::string DebugProfiler::Item::getStatusRenderName(std::uint32_t key) const
{
    return renderNameIn(m_statuses, key, "status_", "NO_STATUS_KEY_");
}

void DebugProfiler::Item::resetDurations()
{
    if (keepDurations)
        return;
    for (auto& [key, entry] : m_durations)
        entry.last = 0;
}

void DebugProfiler::Item::resetStatuses()
{
    if (keepStatuses)
        return;
    for (auto& [key, entry] : m_statuses)
        entry.current = entry.defaultValue;
}

void DebugProfiler::Item::remove(std::uint32_t key)
{
    m_durations.erase(key);
    m_timeStamps.erase(key);
    m_statuses.erase(key);
}

// --- DebugProfiler ------------------------------------------------------------------------

DebugProfiler& DebugProfiler::instance()
{
    static DebugProfiler profiler;
    return profiler;
}

DebugProfiler::Item& DebugProfiler::get(std::uint32_t id)
{
    return m_items[id];
}

DebugProfiler::Item& DebugProfiler::get(std::uint32_t id, const std::string& name)
{
    const auto [it, created] = m_items.try_emplace(id);
    if (created)
        it->second.setName(name);
    return it->second;
}

std::string DebugProfiler::getRenderName(std::uint32_t id) const
{
    const auto it = m_items.find(id);
    if (it == m_items.end())
        return "NO_KEY_" + std::to_string(id);
    return it->second.getName().empty() ? "item_" + std::to_string(id) : it->second.getName();
}

std::string DebugProfiler::getTagText(std::uint32_t id) const
{
    const auto it = m_tagTexts.find(id);
    return it == m_tagTexts.end() ? std::string() : it->second;
}

std::int32_t DebugProfiler::getTagNumber(std::uint32_t id) const
{
    const auto it = m_tagNumbers.find(id);
    return it == m_tagNumbers.end() ? 0 : it->second;
}

void DebugProfiler::reset()
{
    for (auto& [id, item] : m_items) {
        item.resetDurations();
        item.resetStatuses();
    }
}

void DebugProfiler::setUpdateFunction(UpdateFunction function)
{
    if (m_updateFunction && function)
        GetLogger()->error("Redefinition profiler update function!");
    m_updateFunction = function;
}

void DebugProfiler::render()
{
    static std::string textBuffer;
    static std::string tempTextBuffer;
    static MVTypesettedString renderString;

    if (m_updateFunction)
        m_updateFunction();
    if (m_items.empty() || !enabled)
        return;

    textBuffer.clear();
    auto& assembler = get(TextAssemblerItem, "TextAssembler");
    assembler.setTimeStamp(1, "assembly");
    assembler.setDuration(1, 0, "assembly");
    assembler.keepDurations = true;

    auto out = std::back_inserter(textBuffer);
    for (const auto& [id, item] : m_items) {
        if (!item.enabled)
            continue;
        const auto itemName = getRenderName(id);
        tempTextBuffer.clear();
        if (item.showDurations) {
            for (const auto& [key, entry] : item.getDurations()) {
                fmt::format_to(std::back_inserter(tempTextBuffer), "{}->{}: {}ms  min/max: {} / {}\n", itemName,
                               item.getDurationRenderName(key), toMs(entry.last), toMs(entry.min), toMs(entry.max));
            }
            textBuffer += tempTextBuffer;
        }
        if (item.showTimeStamps) {
            for (const auto& [key, entry] : item.getTimeStamps())
                fmt::format_to(out, "{}->{}: {}ms\n", itemName, item.getTimeStampRenderName(key), toMs(entry.time));
        }
        if (item.showStatuses) {
            for (const auto& [key, entry] : item.getStatuses()) {
                fmt::format_to(out, "{}->{}: {}  min/max: {} / {}\n", itemName, item.getStatusRenderName(key),
                               entry.current, entry.min, entry.max);
            }
        }
    }
    assembler.updateTime(1, false);
    if (textBuffer.empty())
        return;

    renderer::Canvas* canvas = GetRenderer().getCanvas();
    if (!canvas)
        return;

    renderString.setFontScale(-12.0f);
    renderString.setPosition({5, 30});
    renderString.setAreaSize({canvas->getCanvasWidth(), canvas->getCanvasHeight()});
    renderString.setText(UString(textBuffer));
    renderString.setMultiline(true);
    renderString.update();

    const auto& layout = renderString.typesetter();
    const float x = static_cast<float>(renderString.position().x);
    const float y = static_cast<float>(renderString.position().y);
    canvas->setBrush(renderer::Brush::solid(Color(0, 0, 0, 185)));
    canvas->beginPath();
    canvas->rectangle({x, y, x + static_cast<float>(layout.textWidth()),
                       y + static_cast<float>(layout.textHeight()) - static_cast<float>(layout.lineHeight())});
    canvas->endPath();

    canvas->setBrush(renderer::Brush::solid(Color(255, 255, 255, 255)));
    assembler.setDuration(2, 0, "drawText");
    assembler.setTimeStamp(2, "drawText");
    canvas->drawText(&renderString);
    assembler.updateTime(2, false);
}

DebugProfiler& profiler()
{
    return DebugProfiler::instance();
}

DebugProfiler::Item& profilerGet(std::uint32_t id)
{
    return DebugProfiler::instance().get(id);
}

DebugProfiler::Item& profilerGet(std::uint32_t id, const std::string& name)
{
    return DebugProfiler::instance().get(id, name);
}

// --- AutoTimer ----------------------------------------------------------------------------

AutoTimer::AutoTimer(DebugProfiler::Item& item, std::uint32_t id, const std::string& name, bool accumulate,
                     std::int32_t statusIncrement)
    : item(item), id(id), name(name), accumulate(accumulate), statusIncrement(statusIncrement)
{
    item.setTimeStamp(id, name);
}

AutoTimer::AutoTimer(DebugProfiler::Item& item, std::uint32_t id, const std::string& name, bool accumulate)
    : AutoTimer(item, id, name, accumulate, 0)
{
}

AutoTimer::AutoTimer(DebugProfiler::Item& item, std::uint32_t id, bool accumulate)
    : item(item), id(id), accumulate(accumulate), statusIncrement(0)
{
    item.setTimeStamp(id);
}

AutoTimer::~AutoTimer()
{
    item.updateTime(id, accumulate);
    if (statusIncrement != 0) {
        item.incrementStatus(id, statusIncrement, name);
        item.showStatuses = true;
    }
}

} // namespace F2

#include "f2/core/UIInput.h"

#include <algorithm>
#include <chrono>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/MVScreen.h"

namespace F2 {

namespace {

std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void removeValue(std::vector<std::uint32_t>& list, std::uint32_t value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

void addValue(std::vector<std::uint32_t>& list, std::uint32_t value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

} // namespace

UIInput::UIInput() : m_lastInputTime(steadyNowNs()), m_pointers(1) {}

bool UIInput::enqueue(Event&& event, bool stamp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(event);
    if (stamp)
        m_lastInputTime = steadyNowNs();
    return true;
}

void UIInput::resetKeys()
{
    // The pressed-keys list is frame-thread data: the reset travels with the records, so it
    // neither races the frame thread nor undoes key records queued after it.
    Event event;
    event.kind = KindResetKeys;
    event.time = steadyNowNs();
    enqueue(std::move(event), false);
}

std::int64_t UIInput::lastInputTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastInputTime;
}

void UIInput::getQueueCopy(std::vector<Event>& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.insert(out.end(), m_queue.begin(), m_queue.end());
}

bool UIInput::isButtonPressed(std::uint32_t key) const
{
    return std::find(m_pressedButtons.begin(), m_pressedButtons.end(), key) != m_pressedButtons.end();
}

void UIInput::process(unsigned long limit)
{
    {
        // m_work is empty here; swapping keeps both vectors' capacity, so no frame allocates.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty())
            return;
        m_work.swap(m_queue);
    }
    const std::size_t count = limit == 0 ? m_work.size() : std::min<std::size_t>(limit, m_work.size());
    for (std::size_t i = 0; i < count; ++i)
        handle(m_work[i]);
    if (count < m_work.size()) {
        // The records left over go back in front of those enqueued meanwhile.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.insert(m_queue.begin(), m_work.begin() + static_cast<std::ptrdiff_t>(count), m_work.end());
    }
    m_work.clear();
}

void UIInput::handle(const Event& event)
{
    auto* core = AppCoreCommon::instance();
    switch (event.kind) {
    case KindPointer: {
        const auto& pointer = event.payload.pointer;
        if (pointer.index < m_pointers.size())
            m_pointers[pointer.index] = {pointer.x, pointer.y};
        if (core) {
            const auto action = isButtonPressed(KeyMouseLeft) ? UI_TOUCH_MOVE : UI_TOUCH_HOVER;
            core->getHandlers().handleTouchAction({pointer.x, pointer.y}, action, pointer.index);
        }
        break;
    }
    case KindMouseButton: {
        const auto& button = event.payload.button;
        if (button.released)
            removeValue(m_pressedButtons, button.key);
        else
            addValue(m_pressedButtons, button.key);
        if (core) {
            auto& handlers = core->getHandlers();
            if (button.key >= KeyMouseLeft && button.key <= KeyMouseMiddle)
                handlers.setMousePressState(button.key - KeyMouseLeft, !button.released);
            handlers.handleTouchAction(m_pointers[0], button.released ? UI_TOUCH_RELEASE : UI_TOUCH_PRESS, 0);
        }
        break;
    }
    case KindWheel:
        if (core)
            core->getHandlers().handleTouchAction(m_pointers[0], UI_TOUCH_WHEEL, 0);
        break;
    case KindKey:
        if (event.payload.key.pressed)
            addValue(m_pressedKeys, event.payload.key.key);
        else
            removeValue(m_pressedKeys, event.payload.key.key);
        break;
    case KindResetKeys:
        m_pressedKeys.clear();
        break;
    default:
        break;
    }
}

// ---- the core's input handlers ----

std::uint32_t AppCoreCommon::InputHandlers::buttonKey(MouseButton button)
{
    switch (button) {
    case Secondary:
        return UIInput::KeyMouseRight;
    case Third:
        return UIInput::KeyMouseMiddle;
    default:
        return UIInput::KeyMouseLeft;
    }
}

void AppCoreCommon::InputHandlers::enqueuePointer(vec2_t<float> position)
{
    UIInput::Event event;
    event.kind = UIInput::KindPointer;
    event.payload.pointer.x = position.x;
    event.payload.pointer.y = position.y;
    event.payload.pointer.index = 0;
    event.payload.pointer.present = 1;
    event.time = steadyNowNs();
    m_core.m_input.enqueue(std::move(event), true);
}

void AppCoreCommon::InputHandlers::handleMouseMove(vec2_t<float> position)
{
    enqueuePointer(position);
}

void AppCoreCommon::InputHandlers::handleMouseButtonDown(vec2_t<float> position, MouseButton button)
{
    enqueuePointer(position);
    UIInput::Event event;
    event.kind = UIInput::KindMouseButton;
    event.payload.button.key = buttonKey(button);
    event.payload.button.released = 0;
    event.time = steadyNowNs();
    m_core.m_input.enqueue(std::move(event), true);
}

void AppCoreCommon::InputHandlers::handleMouseButtonUp(vec2_t<float> position, MouseButton button)
{
    enqueuePointer(position);
    UIInput::Event event;
    event.kind = UIInput::KindMouseButton;
    event.payload.button.key = buttonKey(button);
    event.payload.button.released = 1;
    event.time = steadyNowNs();
    m_core.m_input.enqueue(std::move(event), true);
}

void AppCoreCommon::InputHandlers::handleMouseWheel(vec2_t<float> position, float delta)
{
    enqueuePointer(position);
    UIInput::Event event;
    event.kind = UIInput::KindWheel;
    event.payload.wheel.delta = delta;
    event.time = steadyNowNs();
    m_core.m_input.enqueue(std::move(event), true);
}

void AppCoreCommon::InputHandlers::handleKeyDown(int platformCode)
{
    UIInput::Event event;
    event.kind = UIInput::KindKey;
    event.payload.key.key = UIInput::platformCodeToKey(platformCode);
    event.payload.key.pressed = 1;
    event.time = steadyNowNs();
    m_core.m_input.enqueue(std::move(event), true);
}

void AppCoreCommon::InputHandlers::handleKeyUp(int platformCode)
{
    UIInput::Event event;
    event.kind = UIInput::KindKey;
    event.payload.key.key = UIInput::platformCodeToKey(platformCode);
    event.payload.key.pressed = 0;
    event.time = steadyNowNs();
    m_core.m_input.enqueue(std::move(event), true);
}

void AppCoreCommon::InputHandlers::handleChar(int code)
{
    UIInput::Event event;
    event.kind = UIInput::KindChar;
    event.payload.character.code = static_cast<std::uint32_t>(code);
    event.time = steadyNowNs();
    m_core.m_input.enqueue(std::move(event), true);
}

void AppCoreCommon::InputHandlers::resetKeys()
{
    m_core.m_input.resetKeys();
}

void AppCoreCommon::InputHandlers::setMousePressState(std::size_t index, bool pressed)
{
    if (index >= 3)
        return;
    m_previous[index] = m_pressed[index];
    m_pressed[index] = pressed;
}

bool AppCoreCommon::InputHandlers::isMousePressedState(std::size_t index) const
{
    return index < 3 && m_pressed[index];
}

bool AppCoreCommon::InputHandlers::isMousePressedStatePrevious(std::size_t index) const
{
    return index < 3 && m_previous[index];
}

void AppCoreCommon::InputHandlers::clearPreviousPressStates()
{
    m_previous[0] = m_previous[1] = m_previous[2] = false;
}

void AppCoreCommon::InputHandlers::handleTouchAction(vec2_t<float> position, UI_TOUCH_ACTION action,
                                                     unsigned long pointer)
{
    // The touch state tracks ten pointers at most.
    if (pointer > 9)
        return;
    auto* keyboard = m_core.getVirtualKeyboard();
    vec2_t<float> adjusted = position;
    if (keyboard) {
        const float scale = GetScreen().getScale();
        adjusted.x -= m_core.getPlatformOffsetX() / scale;
        adjusted.y -= m_core.getPlatformOffsetY() / scale;
    }
    const bool handled = keyboard && keyboard->touch(position.x, position.y, action, pointer);
    if (!handled && action == UI_TOUCH_PRESS)
        m_core.setSoftwareKeyboardVisibility(false);
    if (!handled) {
        auto* application = m_core.getApplication();
        auto* viewManager = application ? application->getViewManager() : nullptr;
        if (auto* view = viewManager ? viewManager->currentView() : nullptr)
            view->touch(adjusted.x, adjusted.y, action, pointer);
    }
    pointerHandled = true;
}

} // namespace F2

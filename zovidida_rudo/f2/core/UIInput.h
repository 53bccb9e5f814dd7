#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "mv/utils/MVGeometry.h"

namespace F2 {

// The input records the platform thread hands to the frame thread, in order.
//
// Threads: enqueue and resetKeys from any thread; everything else on the frame thread.
class UIInput {
public:
    enum Key : std::uint32_t {
        KeyNone = 0,
        KeyMouseLeft = 9,
        KeyMouseRight = 10,
        KeyMouseMiddle = 11,
    };

    enum Kind : std::uint8_t {
        KindPointer = 0,
        KindKey = 1,
        KindChar = 2,
        KindWheel = 3,
        KindMouseButton = 4,
        // Empties the pressed-keys list at its place in the stream.
        KindResetKeys = 5,
    };

    struct Event {
        union Payload {
            struct {
                float x;
                float y;
                std::uint32_t index;
                std::uint8_t present;
            } pointer;
            struct {
                std::uint32_t key;
                std::uint8_t pressed;
            } key;
            struct {
                std::uint32_t code;
            } character;
            struct {
                float delta;
            } wheel;
            struct {
                std::uint32_t key;
                std::uint8_t released;
            } button;
        } payload{};
        std::int64_t time = 0; // steady clock, nanoseconds
        std::uint8_t kind = KindPointer;
    };
    static_assert(sizeof(Event::Payload) == 16);

    UIInput();

    // Appends under the queue's lock and stamps the last-input time; always true.
    bool enqueue(Event&& event, bool stamp);
    // Handles up to limit records in order (0: no limit); records enqueued meanwhile wait
    // for the next call.
    void process(unsigned long limit);
    // Asks the frame thread to forget the pressed keys, after the records already queued.
    void resetKeys();

    static Key platformCodeToKey(int code) { return static_cast<Key>(code < 0 ? 0 : code); }

    vec2_t<float> pointerPosition(std::size_t slot = 0) const { return m_pointers.at(slot); }
    const std::vector<std::uint32_t>& pressedKeys() const { return m_pressedKeys; }
    const std::vector<std::uint32_t>& pressedButtons() const { return m_pressedButtons; }
    bool isButtonPressed(std::uint32_t key) const;
    bool hasEmulatedSecondTouch() const { return false; }
    std::int64_t lastInputTime() const;
    // Copies of the waiting records, in order.
    void getQueueCopy(std::vector<Event>& out) const;

private:
    void handle(const Event& event);

    mutable std::mutex m_mutex;
    std::vector<Event> m_queue;
    // Frame-thread buffer the queue is swapped into while it is processed.
    std::vector<Event> m_work;
    std::int64_t m_lastInputTime = 0;
    std::vector<std::uint32_t> m_pressedKeys;
    std::vector<std::uint32_t> m_pressedButtons;
    std::vector<vec2_t<float>> m_pointers;
};

} // namespace F2

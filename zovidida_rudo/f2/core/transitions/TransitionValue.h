#pragma once

#include <cmath>
#include <memory>

#include "f2/core/transitions/CSSTransition.h"

namespace F2::csstransition {

// Values closer than this count as equal.
inline constexpr float ValueEpsilon = 2.384185791015625e-07f;

// A float property that may move smoothly to each new value. Every change is reported to the
// bound handler as started (old value), changed (new value) and finished (stored value).
template <typename T, typename Owner>
class Value {
public:
    using Notify = void (*)(Owner* owner, TransitionState state, T value);

    Value(T initial = T{}) : m_value(initial) {}
    ~Value() { dropRecord(); }
    Value(const Value&) = delete;

    void bind(Owner* owner, Notify notify)
    {
        m_owner = owner;
        m_notify = notify;
    }

    T get() const { return m_value; }
    operator T() const { return m_value; }
    bool hasTransition() const { return m_record != nullptr; }
    bool isRunning() const { return m_record && m_record->animation.isRunning(); }
    T transitionStart() const { return m_record ? m_record->from : m_value; }
    T transitionTarget() const { return m_record ? m_record->to : m_value; }

    Value& operator=(T v)
    {
        // Held for the calls below: a handler may drop the record or free the whole value.
        const std::shared_ptr<Record> held = m_record;
        if (held && !held->animation.isFirstStart()) {
            startTransition(v);
            return *this;
        }
        if (!report(held, Started, m_value))
            return *this;
        if (differs(m_value, v)) {
            m_value = v;
            if (!report(held, Changed, v))
                return *this;
        }
        report(held, Finished, m_value);
        return *this;
    }

    Value& operator=(const Value& other)
    {
        if (this == &other)
            return *this;
        const std::shared_ptr<Record> held = m_record;
        if (held && held->animation.stop() && !report(held, Finished, m_value))
            return *this;
        if (other.m_record) {
            if (!m_record)
                m_record = std::make_shared<Record>();
            m_record->from = other.m_record->from;
            m_record->to = other.m_record->to;
            m_record->animation = other.m_record->animation;
        } else {
            dropRecord();
        }
        if (differs(m_value, other.m_value)) {
            m_value = other.m_value;
            report(m_record, Changed, m_value);
        }
        return *this;
    }

    // Sets, changes or drops this value's transition.
    void setDescriptor(const ShortTransition& d)
    {
        if (m_record) {
            const auto& a = m_record->animation;
            if (a.getDelay() == d.delay && a.getDuration() == d.duration && a.getFunction() == d.function)
                return;
            const std::shared_ptr<Record> held = m_record;
            if (!finishTransition() || held->detached)
                return;
        }
        if (d.isValid()) {
            if (!m_record)
                m_record = std::make_shared<Record>();
            m_record->animation.setDelay(d.delay);
            m_record->animation.setDuration(d.duration);
            m_record->animation.setFunction(d.function);
        } else {
            dropRecord();
        }
    }

    void startTransition(const T& v)
    {
        const std::shared_ptr<Record> held = m_record;
        if (!held)
            return;
        auto& animation = held->animation;
        if (v == held->to && animation.isRunning())
            return;
        if (animation.stop() && !report(held, Finished, m_value))
            return;
        if (v == m_value)
            return;
        held->from = m_value;
        held->to = v;
        animation.start();
        if (animation.isRunning()) {
            report(held, Started, m_value);
            return;
        }
        if (!report(held, Started, m_value))
            return;
        if (differs(m_value, held->to)) {
            m_value = held->to;
            if (!report(held, Changed, m_value))
                return;
        }
        report(held, Finished, m_value);
    }

    // Advances a running transition to the present time.
    void updateTransition()
    {
        const std::shared_ptr<Record> held = m_record;
        if (!held || !held->animation.isRunning())
            return;
        const float p = held->animation.update();
        const T next = held->from + (held->to - held->from) * p;
        if (next != m_value) {
            m_value = next;
            if (!report(held, Changed, m_value))
                return;
        }
        if (!held->animation.isRunning())
            report(held, Finished, m_value);
    }

    // Jumps to the target and ends the transition; false when a handler freed the value.
    bool finishTransition() { return settle(true); }
    // Returns to the start value and ends the transition; false when a handler freed the value.
    bool cancelTransition() { return settle(false); }

private:
    struct Record {
        T from{};
        T to{};
        CSSTransitionAnimation animation;
        // Set when the value drops the record or is destroyed.
        bool detached = false;
    };

    static bool differs(T a, T b) { return std::fabs(a - b) > ValueEpsilon; }

    // Calls the handler; false when the record held for the call was dropped meanwhile, in
    // which case the value must not be touched any more.
    bool report(const std::shared_ptr<Record>& held, TransitionState state, T v)
    {
        if (m_notify)
            m_notify(m_owner, state, v);
        return !(held && held->detached);
    }

    bool settle(bool toTarget)
    {
        const std::shared_ptr<Record> held = m_record;
        if (!held)
            return true;
        const T goal = toTarget ? held->to : held->from;
        if (differs(m_value, goal)) {
            m_value = goal;
            if (!report(held, Changed, m_value))
                return false;
        }
        if (held->animation.stop())
            return report(held, Finished, m_value);
        return true;
    }

    void dropRecord()
    {
        if (m_record) {
            m_record->detached = true;
            m_record.reset();
        }
    }

    T m_value;
    std::shared_ptr<Record> m_record;
    Notify m_notify = nullptr;
    Owner* m_owner = nullptr;
};

} // namespace F2::csstransition

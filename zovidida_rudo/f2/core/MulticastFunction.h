#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "mv/arch/MulticastReducers.h"

namespace F2 {
namespace detail {

// An ordered list of keyed handlers, created on first use. Key -1 appends an anonymous
// handler; another key replaces the handler under it in place; an empty function removes
// the key's handlers. Changes made while the list runs apply after the run.
template <typename R, typename... Args>
class multicast_function_base {
public:
    using Function = std::function<R(Args...)>;

    multicast_function_base() = default;
    multicast_function_base(const multicast_function_base&) = delete;
    multicast_function_base& operator=(const multicast_function_base&) = delete;

    void add(Function function, int key = -1)
    {
        auto& s = state();
        if (s.running) {
            s.pending.emplace_back(key, std::move(function));
            return;
        }
        apply(s, key, std::move(function));
    }
    void remove(int key) { add(Function{}, key); }
    multicast_function_base& operator+=(Function function)
    {
        add(std::move(function));
        return *this;
    }

    bool empty() const { return !m_state || m_state->handlers.empty(); }
    std::size_t size() const { return m_state ? m_state->handlers.size() : 0; }
    void clear()
    {
        if (m_state && m_state->running)
            for (auto& h : m_state->handlers)
                m_state->pending.emplace_back(h.first, Function{});
        else
            m_state.reset();
    }

    // Calls every handler in order; a boolean list answers through the reducer.
    template <typename Reducer>
    R call(Reducer reducer, Args... args)
    {
        if (empty()) {
            if constexpr (!std::is_void_v<R>)
                return reducer(std::vector<R>{});
            else
                return;
        }
        State& s = *m_state;
        Run run(s);
        if constexpr (std::is_void_v<R>) {
            for (std::size_t i = 0; i < run.snapshot.size(); ++i)
                if (run.snapshot[i])
                    run.snapshot[i](args...);
        } else {
            std::vector<R> results;
            results.reserve(run.snapshot.size());
            for (std::size_t i = 0; i < run.snapshot.size(); ++i)
                if (run.snapshot[i])
                    results.push_back(run.snapshot[i](args...));
            return reducer(results);
        }
    }

    R operator()(Args... args)
    {
        if constexpr (std::is_same_v<R, bool>)
            return call([](const std::vector<bool>& r) { return atLeastOne(r); }, args...);
        else if constexpr (std::is_void_v<R>)
            return call([] {}, args...);
        else
            return call([](const std::vector<R>& r) { return r.empty() ? R{} : r.back(); }, args...);
    }

private:
    struct State {
        std::vector<std::pair<int, Function>> handlers;
        std::vector<std::pair<int, Function>> pending;
        int running = 0;
    };

    // Runs over a copy, so handlers added or removed meanwhile take effect afterwards.
    struct Run {
        explicit Run(State& s) : state(s)
        {
            snapshot.reserve(s.handlers.size());
            for (auto& h : s.handlers)
                snapshot.push_back(h.second);
            ++state.running;
        }
        ~Run()
        {
            if (--state.running == 0) {
                auto pending = std::move(state.pending);
                state.pending.clear();
                for (auto& p : pending)
                    apply(state, p.first, std::move(p.second));
            }
        }
        State& state;
        std::vector<Function> snapshot;
    };

    State& state()
    {
        if (!m_state)
            m_state = std::make_unique<State>();
        return *m_state;
    }

    static void apply(State& s, int key, Function function)
    {
        if (!function) {
            std::erase_if(s.handlers, [key](const auto& h) { return h.first == key; });
            return;
        }
        if (key != -1) {
            for (auto& h : s.handlers)
                if (h.first == key) {
                    h.second = std::move(function);
                    return;
                }
        }
        s.handlers.emplace_back(key, std::move(function));
    }

    std::unique_ptr<State> m_state;
};

} // namespace detail

template <typename Signature>
class multicast_function;

template <typename R, typename... Args>
class multicast_function<R(Args...)> : public detail::multicast_function_base<R, Args...> {};

} // namespace F2

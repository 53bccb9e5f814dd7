#pragma once

#include <atomic>

namespace F2 {

// The application's update controller: the client's update state as the user sees it.
// Its state is set and read on the frame thread.
class CAppUpdate {
public:
    enum UpdateState : int {
        NOT_UPDATED = 0,
        UPDATING = 1,
        FAILED = 2,
        SUCCESS = 3,
        WAITING_TO_DOWNLOAD = 4,
        UP_TO_DATE = 5,
        UPDATE_FOUND = 6,
        SERVICE_ERROR = 7,
    };

    void setState(UpdateState state) { m_state.store(state); }
    UpdateState getState() const { return m_state.load(); }

private:
    std::atomic<UpdateState> m_state{NOT_UPDATED};
};

} // namespace F2

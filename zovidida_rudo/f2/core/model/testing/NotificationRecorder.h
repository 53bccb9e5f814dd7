#pragma once

#include <string>
#include <vector>

#include "f2/core/model/ModelBase.h"

namespace F2::testing {

// Writes down every notification of a model as one line, such as "beginInsertRows root 1 2",
// "endMoveRows root 0 1 root 5", "dataChanged 0,0 0,0" or "beginReset".
class NotificationRecorder {
public:
    explicit NotificationRecorder(ModelBase& model);

    const std::vector<std::string>& lines() const noexcept { return m_lines; }
    std::vector<std::string> take();
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
    connection_manager m_connections;
};

} // namespace F2::testing

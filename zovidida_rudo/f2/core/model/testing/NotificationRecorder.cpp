#include "f2/core/model/testing/NotificationRecorder.h"

#include <fmt/format.h>

#include "f2/core/model/testing/ModelChecker.h"

namespace F2::testing {

NotificationRecorder::NotificationRecorder(ModelBase& model)
{
    const auto range = [this](const char* name) {
        return [this, name](const ModelIndex& parent, int first, int last) {
            m_lines.push_back(fmt::format("{} {} {} {}", name, describe(parent), first, last));
        };
    };
    const auto move = [this](const char* name) {
        return [this, name](const ModelIndex& source, int first, int last, const ModelIndex& destination, int d) {
            m_lines.push_back(fmt::format("{} {} {} {} {} {}", name, describe(source), first, last,
                                          describe(destination), d));
        };
    };
    const auto plain = [this](const char* name) { return [this, name] { m_lines.emplace_back(name); }; };
    const auto layout = [this](const char* name) {
        return [this, name](const ModelBase::PersistentList& parents) {
            m_lines.push_back(fmt::format("{} {}", name, parents.size()));
        };
    };
    m_connections.connect(model.beginInsertRowsSignal, range("beginInsertRows"));
    m_connections.connect(model.endInsertRowsSignal, range("endInsertRows"));
    m_connections.connect(model.beginRemoveRowsSignal, range("beginRemoveRows"));
    m_connections.connect(model.endRemoveRowsSignal, range("endRemoveRows"));
    m_connections.connect(model.beginInsertColumnsSignal, range("beginInsertColumns"));
    m_connections.connect(model.endInsertColumnsSignal, range("endInsertColumns"));
    m_connections.connect(model.beginRemoveColumnsSignal, range("beginRemoveColumns"));
    m_connections.connect(model.endRemoveColumnsSignal, range("endRemoveColumns"));
    m_connections.connect(model.beginMoveRowsSignal, move("beginMoveRows"));
    m_connections.connect(model.endMoveRowsSignal, move("endMoveRows"));
    m_connections.connect(model.beginMoveColumnsSignal, move("beginMoveColumns"));
    m_connections.connect(model.endMoveColumnsSignal, move("endMoveColumns"));
    m_connections.connect(model.beginResetSignal, plain("beginReset"));
    m_connections.connect(model.endResetSignal, plain("endReset"));
    m_connections.connect(model.beforeLayoutChangedSignal, layout("beforeLayoutChanged"));
    m_connections.connect(model.afterLayoutChangedSignal, layout("afterLayoutChanged"));
    m_connections.connect(model.dataChangedSignal, [this](const ModelIndex& topLeft, const ModelIndex& bottomRight) {
        m_lines.push_back(fmt::format("dataChanged {} {}", describe(topLeft), describe(bottomRight)));
    });
    m_connections.connect(model.headerDataChangedSignal, [this](std::int32_t first, std::int32_t last) {
        m_lines.push_back(fmt::format("headerDataChanged {} {}", first, last));
    });
}

std::vector<std::string> NotificationRecorder::take()
{
    std::vector<std::string> lines;
    lines.swap(m_lines);
    return lines;
}

} // namespace F2::testing

#pragma once

#include <memory>
#include <string>

#include "mv/utils/MVMessageData.h"

namespace F2 {

// The text form in which a record travels on the WebSocket:
// {"name":…,"request_id":…,"local_time":…,"msg":…}, with "msg" the data itself when it is
// one JSON value and the data as a JSON string otherwise.
class JSONMsgData {
public:
    explicit JSONMsgData(std::shared_ptr<MVMessageData> record);

    std::string toString() const;
    // A reply record rebuilt from such a text; empty when the text lacks that form.
    static std::shared_ptr<JSONMsgData> fromString(const std::string& text);

    const std::shared_ptr<MVMessageData>& message() const { return m_record; }

private:
    std::shared_ptr<MVMessageData> m_record;
};

} // namespace F2

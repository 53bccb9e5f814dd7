#pragma once

#include <string>

namespace F2 {

// A named data record for the bus. The queue routes it by name to one data handler, which
// knows the record's concrete type.
class MVMessageData {
public:
    MVMessageData() = default;
    explicit MVMessageData(std::string dataName) : name(std::move(dataName)) {}
    virtual ~MVMessageData() = default;

    std::string name;
};

} // namespace F2

#pragma once

#include <cstring>
#include <string>

#include "f2/json/JsonValue.h"

namespace F2::json {

// Collects the first problem of a read or write. Later messages are dropped, so for a
// nested record the message that stays is the innermost one.
class ErrorContext {
public:
    virtual ~ErrorContext() = default;

    void setError(const std::string& text)
    {
        if (!message.empty() || text.empty())
            return;
        message = text;
        failed = true;
    }

    std::string message;
    bool failed = false;
};

// The context a record's attribute list runs in while it is read from one JSON object.
class ObjectInputContext : public ErrorContext {
public:
    explicit ObjectInputContext(const JsonValue* value) : object(value) {}

    // Runs the binder unless an earlier one failed.
    template <typename Binder>
    ObjectInputContext& operator&(const Binder& binder)
    {
        if (!failed)
            failed = !binder.read(*this, *object);
        return *this;
    }

    const JsonValue* object;
};

// The context a record's attribute list runs in while it is written as one JSON object;
// the object is closed however the list ends.
template <typename Writer>
class ObjectOutputContext : public ErrorContext {
public:
    explicit ObjectOutputContext(Writer* target) : writer(target) { writer->startObject(); }
    ~ObjectOutputContext() override { writer->endObject(); }
    ObjectOutputContext(const ObjectOutputContext&) = delete;
    ObjectOutputContext& operator=(const ObjectOutputContext&) = delete;

    template <typename Binder>
    ObjectOutputContext& operator&(const Binder& binder)
    {
        if (!failed)
            failed = !binder.write(*this, *writer);
        return *this;
    }

    Writer* writer;
};

} // namespace F2::json

#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "f2/core/http/HeaderList.h"
#include "mv/io/ByteArray.h"

namespace F2::io {
class IODevice;
}

namespace F2::core::http {

// A multipart form body. A part's device, when set, is sent in place of its bytes; the device
// is not owned and must outlive the request.
class MultiPartData {
public:
    class Part {
    public:
        void setBody(const io::ByteArrayImpl<char>& bytes) { m_body = bytes; }
        void setBody(io::IODevice* device) { m_device = device; }
        const io::ByteArrayImpl<char>& getBodyData() const { return m_body; }
        io::IODevice* getIODevice() const { return m_device; }

        void setHeader(const std::string& name, const std::string& value) { m_headers.setHeader(name, value); }
        void setContentType(const std::string& value) { setHeader("Content-Type", value); }
        void setContentDisposition(const std::string& value) { setHeader("Content-Disposition", value); }
        const HeaderList& getHeaderList() const { return m_headers; }

    private:
        io::ByteArrayImpl<char> m_body;
        io::IODevice* m_device = nullptr;
        HeaderList m_headers;
    };

    using const_iterator = std::vector<Part>::const_iterator;

    void append(const Part& part) { m_parts.push_back(part); }
    void append(Part&& part) { m_parts.push_back(std::move(part)); }

    size_t getPartsCount() const { return m_parts.size(); }
    // index < getPartsCount().
    const Part& getPart(size_t index) const { return m_parts[index]; }
    const_iterator begin() const { return m_parts.begin(); }
    const_iterator end() const { return m_parts.end(); }

private:
    std::vector<Part> m_parts;
};

} // namespace F2::core::http

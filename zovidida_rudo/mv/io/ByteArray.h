#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace F2::io {

// The byte array that device and file reads return and writes take.
template <typename T>
class ByteArrayImpl : public std::vector<T> {
public:
    using std::vector<T>::vector;

    ByteArrayImpl() = default;
    ByteArrayImpl(const std::vector<T>& other) : std::vector<T>(other) {}
    ByteArrayImpl(std::vector<T>&& other) noexcept : std::vector<T>(std::move(other)) {}
    ByteArrayImpl(const T* data, std::size_t length) : std::vector<T>(data, data + length) {}

    // Bytes of a text, without a terminating zero.
    static ByteArrayImpl fromString(std::string_view text)
    {
        return ByteArrayImpl(reinterpret_cast<const T*>(text.data()), text.size());
    }

    std::string toStdString() const
    {
        return std::string(reinterpret_cast<const char*>(this->data()), this->size() * sizeof(T));
    }

    void append(const T* data, std::size_t length) { this->insert(this->end(), data, data + length); }
    void append(const ByteArrayImpl& other) { this->insert(this->end(), other.begin(), other.end()); }

    bool isEmpty() const { return this->empty(); }
};

using ByteArray = ByteArrayImpl<char>;

} // namespace F2::io

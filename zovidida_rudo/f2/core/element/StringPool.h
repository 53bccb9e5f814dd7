#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// Interned strings with counted references: equal texts share one stored copy, so names are
// compared by identity.
class StringPool {
    struct Entry {
        std::string text;
        std::size_t refs = 0;
        StringPool* pool = nullptr;
    };

public:
    class StringRef {
    public:
        StringRef() = default;
        StringRef(const StringRef& other);
        StringRef(StringRef&& other) noexcept : m_entry(other.m_entry) { other.m_entry = nullptr; }
        StringRef& operator=(const StringRef& other);
        StringRef& operator=(StringRef&& other) noexcept;
        ~StringRef() { release(); }

        const std::string& str() const;
        const char* c_str() const { return str().c_str(); }
        std::string_view view() const { return str(); }
        bool empty() const { return str().empty(); }
        std::size_t size() const { return str().size(); }
        bool isNull() const { return m_entry == nullptr; }
        // The stored copy's identity (null for a default reference).
        const void* id() const { return m_entry; }

        // Same stored entry, or equal characters (references of different pools).
        friend bool operator==(const StringRef& a, const StringRef& b)
        {
            return a.m_entry == b.m_entry || a.str() == b.str();
        }
        friend bool operator==(const StringRef& a, std::string_view b) { return a.str() == b; }

    private:
        friend class StringPool;
        explicit StringRef(Entry* entry) : m_entry(entry) {}
        void release();
        Entry* m_entry = nullptr;
    };

    StringPool();
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // The process-wide pool; created on first use with the empty string stored first.
    static StringPool& GetInstance();

    StringRef store(const char* text, std::size_t length);
    StringRef store(std::string_view text) { return store(text.data(), text.size()); }
    // Number of distinct stored strings (the empty one included).
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string_view, Entry*> m_entries;
    StringRef m_empty;
};

namespace F2::ui {
// The pool element names, class names and type names are interned in.
StringPool& GetMainStringPool();
} // namespace F2::ui

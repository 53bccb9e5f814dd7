#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace F2 {

// The client's persistent key/value store for local preferences and one-time flags.
// The whole store lives in memory and is written back as one compact JSON object of
// string members whenever it has changed (the frame loop calls sync once per frame).
//
// Threads: any thread may read and change it; each call holds the store's mutex while it
// touches the map. The dirty flag is atomic so that a frame without changes costs one load.
class LocalStorage {
public:
    using Map = std::unordered_map<std::string, std::string>;
    // Milliseconds on a steady clock; tests pass their own.
    using Clock = std::function<std::int64_t()>;

    static std::unique_ptr<LocalStorage> CreateLocalStorage(std::string path);

    // A file that exists but cannot be read as a store is renamed to "<path>.bad-<time>"
    // (one error line), so nothing is lost when the next save writes a fresh file.
    explicit LocalStorage(std::string path, Clock clock = {});
    ~LocalStorage();
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    bool hasKey(const std::string& key) const;
    // Always true; marks the store dirty even when the value is unchanged.
    bool set(const std::string& key, const std::string& value);
    // Leaves out untouched when the key is missing.
    bool tryGet(const std::string& key, std::string& out) const;
    std::string get(const std::string& key, const std::string& fallback) const;
    bool remove(const std::string& key);

    // Writes the file when something changed. The store stays dirty when the write fails;
    // the next attempt waits 1 s, doubling after each further failure up to a minute.
    void sync();
    // A sync that ignores the wait after a failure (for the last save at exit).
    void flush();

    bool isDirty() const { return m_dirty.load(); }
    const std::string& path() const { return m_path; }

    // The file's text as a map: string members of a JSON object, the first of a repeated key
    // winning; anything else (not JSON, not an object) gives an empty map.
    // readable tells whether the text was a JSON object at all.
    static Map parse(const std::string& text, bool* readable = nullptr);
    // The compact JSON text the file holds for a map.
    // Keys and values that are not UTF-8 are written with U+FFFD in place of each bad sequence.
    static std::string serialize(const Map& map);
    // The text with each ill-formed UTF-8 sequence replaced by U+FFFD.
    static std::string validUtf8(std::string_view text);

private:
    static constexpr std::int64_t kFirstRetryDelayMs = 1000;
    static constexpr std::int64_t kMaxRetryDelayMs = 60000;

    std::string m_path;
    Clock m_clock;
    std::int64_t m_retryDelayMs = 0;
    std::int64_t m_nextAttemptMs = 0;
    mutable std::mutex m_lock;
    Map m_map;
    std::atomic<bool> m_dirty{false};
};

} // namespace F2

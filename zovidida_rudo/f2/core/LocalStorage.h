#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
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

    static std::unique_ptr<LocalStorage> CreateLocalStorage(std::string path);

    explicit LocalStorage(std::string path);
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

    // Writes the file when something changed. The store stays dirty when the write fails,
    // so the next frame tries again instead of losing the change.
    void sync();

    bool isDirty() const { return m_dirty.load(); }
    const std::string& path() const { return m_path; }

    // The file's text as a map: string members of a JSON object, the first of a repeated key
    // winning; anything else (not JSON, not an object) gives an empty map.
    static Map parse(const std::string& text);
    // The compact JSON text the file holds for a map.
    static std::string serialize(const Map& map);

private:
    std::string m_path;
    mutable std::mutex m_lock;
    Map m_map;
    std::atomic<bool> m_dirty{false};
};

} // namespace F2

#include "f2/core/LocalStorage.h"

#include <vector>

#include <rapidjson/reader.h>

#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonValue.h"
#include "mv/io/File.h"

namespace F2 {

std::unique_ptr<LocalStorage> LocalStorage::CreateLocalStorage(std::string path)
{
    return std::make_unique<LocalStorage>(std::move(path));
}

LocalStorage::LocalStorage(std::string path) : m_path(std::move(path))
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A missing, unreadable or malformed file is an empty store; the next save replaces it.
    if (!io::File::isExists(m_path))
        return;
    const std::string text = io::File::load(m_path).toStdString();
    if (!text.empty())
        m_map = parse(text);
}

LocalStorage::~LocalStorage()
{
    sync();
}

namespace {

// Collects the string members of a top-level object. Reading events rather than a finished
// value keeps repeated keys visible, so the first occurrence can win.
class StringMembersHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, StringMembersHandler> {
public:
    explicit StringMembersHandler(LocalStorage::Map& map) : m_map(map) {}

    // A bare scalar document is not a store.
    bool Default() { return m_depth > 0; }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        if (m_depth == 1)
            m_map.emplace(m_key, std::string(text, length));
        return Default();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (m_depth == 1)
            m_key.assign(text, length);
        return true;
    }
    bool StartObject()
    {
        if (m_depth == 0)
            m_isObject = true;
        return ++m_depth < kMaxDepth;
    }
    bool EndObject(rapidjson::SizeType)
    {
        --m_depth;
        return true;
    }
    bool StartArray()
    {
        if (m_depth == 0)
            return false;
        return ++m_depth < kMaxDepth;
    }
    bool EndArray(rapidjson::SizeType)
    {
        --m_depth;
        return true;
    }

    bool isObject() const { return m_isObject; }

private:
    // Deeper nesting only holds members that are dropped anyway; refusing it bounds the work.
    static constexpr int kMaxDepth = 512;
    LocalStorage::Map& m_map;
    std::string m_key;
    int m_depth = 0;
    bool m_isObject = false;
};

} // namespace

LocalStorage::Map LocalStorage::parse(const std::string& text)
{
    Map map;
    // JSON text never holds a raw NUL, and the in-place reader below would take one as the end.
    if (text.find('\0') != std::string::npos)
        return map;
    // Parsing in place keeps strings out of the reader's own stack, whose first growth does
    // pointer arithmetic on null that the sanitizer builds stop at.
    // The encoding check reads a whole multi-byte sequence before it looks for the end, so a
    // sequence cut off by the end of the text must still land on readable zero bytes.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 4, '\0');
    StringMembersHandler handler(map);
    rapidjson::Reader reader;
    rapidjson::InsituStringStream input(buffer.data());
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag>(input, handler);
    if (result.IsError() || !handler.isObject())
        map.clear();
    return map;
}

std::string LocalStorage::serialize(const Map& map)
{
    json::JsonValue document = json::JsonValue::Object();
    auto& members = document.getObject();
    members.reserve(map.size());
    for (const auto& [key, value] : map)
        members.emplace_back(key, json::JsonValue(value));
    return json::serializeJSONString(document, false);
}

bool LocalStorage::hasKey(const std::string& key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_map.find(key) != m_map.end();
}

bool LocalStorage::set(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_map[key] = value;
    m_dirty = true;
    return true;
}

bool LocalStorage::tryGet(const std::string& key, std::string& out) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_map.find(key);
    if (found == m_map.end())
        return false;
    out = found->second;
    return true;
}

std::string LocalStorage::get(const std::string& key, const std::string& fallback) const
{
    std::string value;
    return tryGet(key, value) ? value : fallback;
}

bool LocalStorage::remove(const std::string& key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_map.erase(key) == 0)
        return false;
    m_dirty = true;
    return true;
}

void LocalStorage::sync()
{
    if (!m_dirty.load())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    const std::string text = serialize(m_map);
    // File::save writes a temporary file, syncs it and renames it over the old one, so a
    // crash mid-write leaves the previous store intact. Changes cannot land while the lock
    // is held, so clearing the flag here loses none.
    if (io::File::save(m_path, text.data(), static_cast<std::int64_t>(text.size()), true))
        m_dirty = false;
}

} // namespace F2

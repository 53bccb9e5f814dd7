#include "f2/core/LocalStorage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <rapidjson/reader.h>

#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonValue.h"
#include "mv/io/File.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/unicode/Utf8Reader.h"

namespace F2 {

std::unique_ptr<LocalStorage> LocalStorage::CreateLocalStorage(std::string path)
{
    return std::make_unique<LocalStorage>(std::move(path));
}

namespace {

std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "20261217T231502Z": sorts by time and needs no quoting in a file name.
std::string fileTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

} // namespace

LocalStorage::LocalStorage(std::string path, Clock clock) : m_path(std::move(path)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = steadyMilliseconds;
    std::lock_guard<std::mutex> guard(m_lock);
    // A missing or empty file is an empty store.
    if (!io::File::isExists(m_path))
        return;
    const std::string text = io::File::load(m_path).toStdString();
    if (text.empty())
        return;
    bool readable = false;
    m_map = parse(text, &readable);
    if (readable)
        return;
    // Whatever the file holds is kept aside before the next save replaces it, so one bad
    // byte never silently costs every setting.
    std::string aside = m_path + ".bad-" + fileTimeStamp();
    for (int attempt = 1; io::File::isExists(aside); ++attempt)
        aside = m_path + ".bad-" + fileTimeStamp() + "-" + std::to_string(attempt);
    if (std::rename(m_path.c_str(), aside.c_str()) == 0)
        GetLogger()->error("Local storage '{}' is unreadable; kept as '{}'", m_path, aside);
    else
        GetLogger()->error("Local storage '{}' is unreadable and could not be kept aside", m_path);
}

LocalStorage::~LocalStorage()
{
    // The last chance to keep the changes: no back-off applies.
    flush();
}

namespace {

// Collects the string members of a top-level object. Reading events rather than a finished
// value keeps repeated keys visible, so the first occurrence can win.
class StringMembersHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, StringMembersHandler> {
public:
    explicit StringMembersHandler(LocalStorage::Map& map) : m_map(map) {}

    // A bare scalar document is not a store.
    bool Default() { return m_depth > 0; }
    // Escapes can spell text that is not UTF-8 (a lone surrogate); it is repaired here so
    // the map only ever holds what a save can write and the next start read back.
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        if (m_depth == 1)
            m_map.emplace(m_key, LocalStorage::validUtf8(std::string_view(text, length)));
        return Default();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (m_depth == 1)
            m_key = LocalStorage::validUtf8(std::string_view(text, length));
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

std::string LocalStorage::validUtf8(std::string_view text)
{
    Utf8Reader reader(text);
    std::string out;
    out.reserve(text.size());
    while (reader.isReading()) {
        const std::uint32_t c = reader.readSymbol();
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

LocalStorage::Map LocalStorage::parse(const std::string& text, bool* readable)
{
    Map map;
    if (readable)
        *readable = false;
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
    if (result.IsError() || !handler.isObject()) {
        map.clear();
        return map;
    }
    if (readable)
        *readable = true;
    return map;
}

std::string LocalStorage::serialize(const Map& map)
{
    json::JsonValue document = json::JsonValue::Object();
    auto& members = document.getObject();
    members.reserve(map.size());
    // A value set from a bad source may not be UTF-8; writing it raw would make the reader
    // refuse the whole file at the next start.
    for (const auto& [key, value] : map)
        members.emplace_back(validUtf8(key), json::JsonValue(validUtf8(value)));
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
    // After a failed save the next attempt waits, doubling up to a minute, so a full disk
    // or a read-only folder costs one try and one log line per wait, not one per frame.
    const std::int64_t now = m_clock();
    if (m_retryDelayMs > 0 && now < m_nextAttemptMs)
        return;
    const std::string text = serialize(m_map);
    // File::save writes a temporary file, syncs it and renames it over the old one, so a
    // crash mid-write leaves the previous store intact. Changes cannot land while the lock
    // is held, so clearing the flag here loses none.
    if (io::File::save(m_path, text.data(), static_cast<std::int64_t>(text.size()), true)) {
        m_dirty = false;
        m_retryDelayMs = 0;
        return;
    }
    m_retryDelayMs = std::min<std::int64_t>(m_retryDelayMs > 0 ? m_retryDelayMs * 2 : kFirstRetryDelayMs,
                                            kMaxRetryDelayMs);
    m_nextAttemptMs = now + m_retryDelayMs;
}

void LocalStorage::flush()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_retryDelayMs = 0;
    }
    sync();
}

} // namespace F2

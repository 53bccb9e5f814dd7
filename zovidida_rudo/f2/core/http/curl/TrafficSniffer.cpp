#include "f2/core/http/curl/TrafficSniffer.h"

#include "mv/utils/SecretKeys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include <fmt/format.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <utf8.h>

#include "mv/data/MVInputFileStream.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

const std::string SENT = "sent";
const std::string RECEIVED = "received";
const std::string TYPE_CURL = "curl";
const std::string TYPE_WEBSOCKET = "websocket";
const std::string REQUEST_GET = "GET";
const std::string REQUEST_POST = "POST";
const std::string DATA_KEY = "data";
const std::string OBJECT_SEPARATOR = ",";
const std::string LINE_BREAK = "\n";

std::string serializeJson(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string getFormattedTime(TrafficSniffer::TimePoint time)
{
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64] = {};
    std::strftime(text, sizeof(text), "%d.%m.%Y %H:%M:%S", &local);
    return text;
}

TrafficSniffer::TimePoint now()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

rapidjson::Value text(const std::string& value, rapidjson::Document::AllocatorType& allocator)
{
    return rapidjson::Value(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator);
}

char lowerChar(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

void redactJson(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator, int depth);

// A string member: JSON inside it is redacted as JSON, anything else as text.
void redactStringMember(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator, int depth)
{
    const std::string inner(value.GetString(), value.GetStringLength());
    std::string clean;
    const auto first = inner.find_first_not_of(" \t\r\n");
    rapidjson::Document nested;
    if (depth < 8 && first != std::string::npos && (inner[first] == '{' || inner[first] == '[')
        && !nested.Parse(inner.data(), inner.size()).HasParseError()) {
        redactJson(nested, nested.GetAllocator(), depth + 1);
        clean = serializeJson(nested);
    } else {
        clean = TrafficSniffer::redactText(inner);
    }
    if (clean != inner)
        value.SetString(clean.data(), static_cast<rapidjson::SizeType>(clean.size()), allocator);
}

void redactJson(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator, int depth)
{
    if (depth > 64)
        return;
    if (value.IsObject()) {
        for (auto& member : value.GetObject()) {
            const std::string_view name(member.name.GetString(), member.name.GetStringLength());
            if (TrafficSniffer::isSecretKey(name) && !member.value.IsNull())
                member.value.SetString(TrafficSniffer::kRedacted, allocator);
            else if (member.value.IsString())
                redactStringMember(member.value, allocator, depth);
            else
                redactJson(member.value, allocator, depth + 1);
        }
    } else if (value.IsArray()) {
        for (auto& element : value.GetArray()) {
            if (element.IsString())
                redactStringMember(element, allocator, depth);
            else
                redactJson(element, allocator, depth + 1);
        }
    }
}

} // namespace

bool TrafficSniffer::isSecretKey(std::string_view name)
{
    return F2::isSecretKey(name);
}

std::string TrafficSniffer::redactText(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerChar);
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Every secret name starts with one of these letters.
        if (std::string_view("acpst").find(lower[i]) == std::string_view::npos) {
            ++i;
            continue;
        }
        size_t nameEnd = std::string::npos;
        for (std::string_view secret : F2::secretWords()) {
            if (lower.compare(i, secret.size(), secret) == 0) {
                nameEnd = i + secret.size();
                break;
            }
        }
        if (nameEnd == std::string::npos) {
            ++i;
            continue;
        }
        // The rest of the name ("sessionId"), a closing quote, blanks, then "=" or ":".
        size_t at = nameEnd;
        while (at < text.size() && isNameChar(text[at]))
            ++at;
        if (at < text.size() && (text[at] == '"' || text[at] == '\''))
            ++at;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at >= text.size() || (text[at] != '=' && text[at] != ':')) {
            i = nameEnd;
            continue;
        }
        // "name: value" runs to the end of its line ("Authorization: Bearer x"); "name=value"
        // to the next blank or separator.
        const bool headerStyle = text[at] == ':';
        ++at;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        size_t valueEnd = at;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            const char quote = text[at++];
            valueEnd = at;
            while (valueEnd < text.size() && text[valueEnd] != quote) {
                if (text[valueEnd] == '\\' && valueEnd + 1 < text.size())
                    ++valueEnd;
                ++valueEnd;
            }
            valueEnd = std::min(valueEnd, text.size());
        } else {
            const std::string_view stops = headerStyle ? "&;,\"'\r\n}]<>" : "&;,\"' \t\r\n}]<>";
            while (valueEnd < text.size() && stops.find(text[valueEnd]) == std::string_view::npos)
                ++valueEnd;
        }
        if (valueEnd > at) {
            out.append(text.substr(copied, at - copied));
            out += kRedacted;
            copied = valueEnd;
        }
        i = std::max(valueEnd, at);
    }
    out.append(text.substr(copied));
    return out;
}

std::string TrafficSniffer::redactMessage(const std::string& text)
{
    // Array messages of the socket carry a leading "a" marker before their JSON.
    const size_t start = !text.empty() && text.front() == 'a' ? 1 : 0;
    const auto first = text.find_first_not_of(" \t\r\n", start);
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) {
        rapidjson::Document document;
        if (!document.Parse(text.data() + start, text.size() - start).HasParseError()) {
            redactJson(document, document.GetAllocator(), 0);
            return text.substr(0, start) + serializeJson(document);
        }
    }
    return redactText(text);
}

TrafficSniffer::~TrafficSniffer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeFile(m_recordingFile);
    m_recordingFile = nullptr;
}

void TrafficSniffer::pushSent(const std::string& data)
{
    if (!m_enabled)
        return;
    const std::string clean = redactMessage(data);
    std::lock_guard<std::mutex> lock(m_mutex);
    push(Sent, WebSocket, clean);
}

void TrafficSniffer::pushReceived(const std::string& data)
{
    if (!m_enabled)
        return;
    const std::string clean = redactMessage(data);
    std::lock_guard<std::mutex> lock(m_mutex);
    push(Received, WebSocket, clean);
}

void TrafficSniffer::pushSent(const std::string& url, const std::string& cookies, Request request,
                              const std::map<std::string, std::string>& headers, const std::string& body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    pushHttp(Sent, url, cookies, request, std::string(), headers, body);
}

void TrafficSniffer::pushSent(const std::string& url, const std::string& cookies, Request request, const char* data,
                              const std::string& body)
{
    std::map<std::string, std::string> headers;
    headers[DATA_KEY] = data ? data : "";
    std::lock_guard<std::mutex> lock(m_mutex);
    pushHttp(Sent, url, cookies, request, std::string(), headers, body);
}

void TrafficSniffer::pushReceived(const std::string& url, const std::string& cookies, Request request,
                                  const std::string& resultCode, const std::string& body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    pushHttp(Received, url, cookies, request, resultCode, {}, body);
}

void TrafficSniffer::pushHttp(Direction direction, const std::string& url, const std::string& cookies,
                              Request request, const std::string& resultCode,
                              const std::map<std::string, std::string>& headers, const std::string& body)
{
    if (!m_enabled)
        return;
    // Secrets never reach the buffer or a file: cookies and secret headers are masked, query
    // tokens and bodies redacted; a login or sign-in body goes wholly.
    std::string lowerURL = url;
    std::transform(lowerURL.begin(), lowerURL.end(), lowerURL.begin(), lowerChar);
    const bool login = lowerURL.find("login") != std::string::npos || lowerURL.find("auth") != std::string::npos;
    const std::string cleanURL = redactText(url);
    const std::string cleanCookies = cookies.empty() ? std::string() : std::string(kRedacted);
    std::string cleanBody = body.empty() ? body : (login ? std::string(kRedacted) : redactMessage(body));
    std::map<std::string, std::string> cleanHeaders;
    for (const auto& [name, value] : headers)
        cleanHeaders[name] = isSecretKey(name) ? std::string(kRedacted) : redactText(value);

    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    document.AddMember("url", text(cleanURL, allocator), allocator);
    document.AddMember("request", text(request == POST ? REQUEST_POST : REQUEST_GET, allocator), allocator);
    document.AddMember("curlcode", text(resultCode, allocator), allocator);
    if (utf8::is_valid(cleanBody.begin(), cleanBody.end())) {
        document.AddMember("data", text(cleanBody, allocator), allocator);
    } else {
        GetLogger()->debug("TrafficSniffer: Binary data (size: {})", body.size());
        document.AddMember("data", text(fmt::format("Binary data (size: {})", body.size()), allocator), allocator);
    }
    document.AddMember("cookies", text(cleanCookies, allocator), allocator);
    rapidjson::Value headerObject(rapidjson::kObjectType);
    for (const auto& [name, value] : cleanHeaders)
        headerObject.AddMember(text(name, allocator), text(value, allocator), allocator);
    document.AddMember("headers", headerObject, allocator);
    push(direction, HTTP, serializeJson(document));
}

void TrafficSniffer::push(Direction direction, Type type, const std::string& data)
{
    if (!m_enabled)
        return;
    if (!utf8::is_valid(data.begin(), data.end())) {
        GetLogger()->error("TrafficSniffer: Invalid UTF8 data!");
        return;
    }
    BufferData record{direction, type, data, now()};
    if (m_recordingFile && m_recording) {
        const std::string line = jsonifyBuffer(record);
        std::fwrite(line.data(), 1, line.size(), m_recordingFile);
    }
    const uint64_t charge = data.size() + kRecordOverhead;
    checkMaxSize(charge);
    if (data.size() <= m_byteLimit) {
        m_buffer.push_back(std::move(record));
        m_charged += charge;
    }
}

void TrafficSniffer::checkMaxSize(uint64_t incoming)
{
    while (!m_buffer.empty() && (m_charged + incoming > m_byteLimit || m_buffer.size() + 1 > m_recordLimit)) {
        m_charged -= m_buffer.front().data.size() + kRecordOverhead;
        m_buffer.pop_front();
    }
}

void TrafficSniffer::setBufferSize(uint64_t byteLimit, uint64_t recordLimit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_byteLimit = byteLimit;
    m_recordLimit = recordLimit;
    checkMaxSize(0);
}

FILE* TrafficSniffer::openFile(const std::string& path)
{
    if (path.empty())
        return nullptr;
    // Readable by the owner only, and never through a planted link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    FILE* file = nullptr;
    if (fd >= 0 && ::fchmod(fd, 0600) == 0)
        file = ::fdopen(fd, "w");
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        GetLogger()->error("Unable to create file {}", path);
        return nullptr;
    }
    std::fputs("[", file);
    return file;
}

void TrafficSniffer::closeFile(FILE* file)
{
    if (!file)
        return;
    const std::string end = createEndOfFileString();
    std::fwrite(end.data(), 1, end.size(), file);
    std::fclose(file);
}

void TrafficSniffer::startRecordingToFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeFile(m_recordingFile);
    m_recordingFile = openFile(path);
    m_recordingStart = now();
    m_recording = true;
    m_recordingFileName = path;
}

void TrafficSniffer::stopRecordingToFile()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeFile(m_recordingFile);
    m_recordingFile = nullptr;
    m_recording = false;
}

void TrafficSniffer::dumpBuffer(const std::string& path, TimePoint from, TimePoint to)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (path.empty())
        return;
    FILE* file = openFile(path);
    if (!file)
        return;
    for (const auto& record : m_buffer) {
        if (record.time >= from && record.time <= to) {
            const std::string line = jsonifyBuffer(record);
            std::fwrite(line.data(), 1, line.size(), file);
        }
    }
    closeFile(file);
}

void TrafficSniffer::dumpBuffer(const std::string& path)
{
    dumpBuffer(path, TimePoint(), now());
}

std::string TrafficSniffer::loadBuffer(const std::string& path, bool)
{
    std::string result;
    MVInputFileStream stream(path, 0, MVInputFileStream::WholeFile);
    char chunk[4096];
    for (;;) {
        const uint64_t count = stream.read(chunk, sizeof(chunk));
        result.append(chunk, count);
        if (count < sizeof(chunk))
            break;
    }
    return result;
}

std::string TrafficSniffer::jsonifyBuffer(const BufferData& record) const
{
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    document.AddMember("time", text(getFormattedTime(record.time), allocator), allocator);
    document.AddMember("direction", text(record.direction == Sent ? SENT : RECEIVED, allocator), allocator);
    document.AddMember("type", text(record.type == HTTP ? TYPE_CURL : TYPE_WEBSOCKET, allocator), allocator);
    // Array messages of the socket arrive with a leading "a" marker that is not part of the JSON.
    const std::string data = !record.data.empty() && record.data.front() == 'a' ? record.data.substr(1) : record.data;
    document.AddMember("data", text(data, allocator), allocator);
    return serializeJson(document) + OBJECT_SEPARATOR + LINE_BREAK;
}

std::string TrafficSniffer::createEndOfFileString() const
{
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    document.AddMember("time", text(getFormattedTime(now()), allocator), allocator);
    document.AddMember("log", "finished", allocator);
    return serializeJson(document) + "]";
}

size_t TrafficSniffer::recordCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffer.size();
}

uint64_t TrafficSniffer::chargedBytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_charged;
}

std::list<TrafficSniffer::BufferData> TrafficSniffer::records()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffer;
}

} // namespace F2

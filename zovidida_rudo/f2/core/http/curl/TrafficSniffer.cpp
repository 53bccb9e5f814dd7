#include "f2/core/http/curl/TrafficSniffer.h"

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

} // namespace

TrafficSniffer::~TrafficSniffer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeFile(m_recordingFile);
    m_recordingFile = nullptr;
}

void TrafficSniffer::pushSent(const std::string& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    push(Sent, WebSocket, data);
}

void TrafficSniffer::pushReceived(const std::string& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    push(Received, WebSocket, data);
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
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    document.AddMember("url", text(url, allocator), allocator);
    document.AddMember("request", text(request == POST ? REQUEST_POST : REQUEST_GET, allocator), allocator);
    document.AddMember("curlcode", text(resultCode, allocator), allocator);
    if (utf8::is_valid(body.begin(), body.end())) {
        document.AddMember("data", text(body, allocator), allocator);
    } else {
        GetLogger()->debug("TrafficSniffer: Binary data (size: {})", body.size());
        document.AddMember("data", text(fmt::format("Binary data (size: {})", body.size()), allocator), allocator);
    }
    document.AddMember("cookies", text(cookies, allocator), allocator);
    rapidjson::Value headerObject(rapidjson::kObjectType);
    for (const auto& [name, value] : headers)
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
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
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

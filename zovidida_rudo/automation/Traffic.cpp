#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "automation/Automator.h"
#include "automation/Exports.h"
#include "f2/core/http/curl/TrafficSniffer.h"
#include "f2/json/JsonSerialization.h"
#include "mv/arch/VSingletonHolder.h"
#include "mv/utils/log/Logger.h"

namespace automation {
namespace {

using F2::json::JsonValue;

constexpr const char* kRecordFile = "trafficrecord.log";
constexpr const char* kDumpFile = "trafficdump.log";
constexpr const char* kMask = "<redacted>";

F2::TrafficSniffer& recorder()
{
    return VSingletonHolder<F2::TrafficSniffer>::Instance();
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// One list of secret names for the capture and the recorder, any letter case.
bool isSecretKey(const std::string& key)
{
    return F2::TrafficSniffer::isSecretKey(key);
}

// Free text (URLs with query tokens, form bodies, JSON that does not parse).
void redactPlainText(JsonValue& value)
{
    const std::string& text = value.getStringReference();
    std::string clean = F2::TrafficSniffer::redactText(text);
    if (clean != text)
        value = JsonValue(std::move(clean));
}

void redactValue(JsonValue& value, int depth);

// A string member may itself carry JSON (frames inside records, bodies inside requests).
void redactNested(JsonValue& value, int depth)
{
    if (!value.isString() || depth > 8)
        return;
    const std::string& text = value.getStringReference();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || (text[first] != '{' && text[first] != '[')) {
        redactPlainText(value);
        return;
    }
    bool ok = true;
    std::string error;
    JsonValue inner = F2::json::deserializeJSON(text, &ok, &error);
    if (!ok) {
        redactPlainText(value);
        return;
    }
    redactValue(inner, depth + 1);
    value = JsonValue(F2::json::serializeJSONString(inner));
}

void redactValue(JsonValue& value, int depth)
{
    if (depth > 16)
        return;
    if (value.isObject()) {
        // A request to a login or registration address carries the credentials in its body.
        const JsonValue* url = value.findMember("url");
        const bool login = url && url->isString() &&
                           (lower(url->getString()).find("login") != std::string::npos ||
                            lower(url->getString()).find("auth") != std::string::npos);
        for (auto& [key, member] : value.getObject()) {
            if (isSecretKey(key) && !member.isNull())
                member = JsonValue(kMask);
            else if (login && key == "data")
                member = JsonValue(kMask);
            else if (member.isString())
                redactNested(member, depth);
            else
                redactValue(member, depth + 1);
        }
    } else if (value.isArray()) {
        for (auto& member : value.getArray()) {
            if (member.isString())
                redactNested(member, depth);
            else
                redactValue(member, depth + 1);
        }
    }
}

// Creates or truncates a file readable by the owner only; the recorder then reopens it,
// which keeps the mode. Refuses links so a planted one cannot redirect the capture.
bool prepareOwnerOnlyFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        F2::GetLogger()->error("Unable to create file {}", path);
        return false;
    }
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

void rewriteRedacted(const std::string& path)
{
    const std::string text = recorder().loadBuffer(path, false);
    if (text.empty())
        return;
    const std::string clean = redactTraffic(text);
    if (!prepareOwnerOnlyFile(path))
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    std::size_t written = 0;
    while (written < clean.size()) {
        const ssize_t n = ::write(fd, clean.data() + written, clean.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void startNetworkRecorder()
{
    Value::set("trafficrec", JsonValue(true));
    const std::string path = detail::tempDirectory() + kRecordFile;
    if (prepareOwnerOnlyFile(path))
        recorder().startRecordingToFile(path);
}

void stopNetworkRecorder()
{
    Value::set("trafficrec", JsonValue(false));
    const std::string path = recorder().getRecordingFileName();
    const bool wasRecording = recorder().isRecording();
    recorder().stopRecordingToFile();
    // HTTP exchanges reach the recorder without passing the hook, so the file is cleaned
    // once it is closed.
    if (wasRecording && !path.empty())
        rewriteRedacted(path);
}

const char* getTrafficDump(int seconds)
{
    LastError = AutomationOk;
    JsonValue recording;
    if (!Value::get("trafficrec", recording) || !recording.getBoolean(false)) {
        LastError = AutomationNotRecording;
        return "{}";
    }
    const std::string path = detail::tempDirectory() + kDumpFile;
    const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    const auto start = now - std::chrono::microseconds(static_cast<long long>(std::max(seconds, 0)) * 1000000LL);
    std::string data;
    if (prepareOwnerOnlyFile(path)) {
        recorder().dumpBuffer(path, start, now);
        recorder().setEnabled(false);
        data = recorder().loadBuffer(path, false);
        recorder().setEnabled(true);
        data = data.empty() ? data : redactTraffic(data);
        rewriteRedacted(path);
    } else {
        recorder().setEnabled(true);
    }
    auto object = JsonValue::Object();
    object.setObjectMember("file", JsonValue(kDumpFile));
    object.setObjectMember("data", JsonValue(std::move(data)));
    return detail::returnText(F2::json::serializeJSONString(object));
}

FrameIndexer_t* getNextNetworkFrame(NetworkFrameDescriptor_t*, FrameIndexer_t*)
{
    return nullptr;
}

template <typename Fn>
AutomationSlot_t slot(Fn fn)
{
    return reinterpret_cast<AutomationSlot_t>(fn);
}

} // namespace

std::string redactTraffic(const std::string& text)
{
    bool ok = true;
    std::string error;
    JsonValue value = F2::json::deserializeJSON(text, &ok, &error);
    if (!ok) {
        // A recording cut short (the client died mid-write) lacks its closing bracket.
        std::string closed = text;
        while (!closed.empty() && (std::isspace(static_cast<unsigned char>(closed.back())) || closed.back() == ','))
            closed.pop_back();
        closed += "]";
        value = F2::json::deserializeJSON(closed, &ok, &error);
        if (!ok)
            return {};
    }
    if (value.isString())
        redactNested(value, 0);
    else
        redactValue(value, 0);
    return F2::json::serializeJSONString(value);
}

void TrafficSniffer::recordFrame(const void* data, std::uint64_t length, Transport, Direction direction)
{
    if (direction != Sent && direction != Received)
        return;
    std::string frame(static_cast<const char*>(data), data ? static_cast<std::size_t>(length) : 0);
    // JSON frames have their secret members masked; anything else (text frames, JSON that
    // does not parse) has the values after secret names masked.
    const auto first = frame.find_first_not_of(" \t\r\n");
    std::string clean;
    if (first != std::string::npos && (frame[first] == '{' || frame[first] == '['))
        clean = redactTraffic(frame);
    frame = clean.empty() ? F2::TrafficSniffer::redactMessage(frame) : std::move(clean);
    if (direction == Sent)
        recorder().pushSent(frame);
    else
        recorder().pushReceived(frame);
}

namespace detail {

void fillTrafficSlots(AutomationApi_t& table)
{
    table.slots[SlotStartNetworkRecorder] = slot(&startNetworkRecorder);
    table.slots[SlotStopNetworkRecorder] = slot(&stopNetworkRecorder);
    table.slots[SlotGetNextNetworkFrame] = slot(&getNextNetworkFrame);
    table.slots[SlotGetTrafficDump] = slot(&getTrafficDump);
}

} // namespace detail

} // namespace automation

// An autotest library for the end-to-end test of the running client, loaded with "-libname".
// From inside the client's frames it starts a timer, sends a message to the client's message
// port, reads back what the client's handler saw, and asks the client to exit after a number
// of frames. What it saw goes to the file named by KESTREL_SMOKE_REPORT as key=value lines.

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "automation/AutomationApi.h"
#include "mv/utils/Timer.h"

namespace {

AutomationApi_t* g_api = nullptr;
long g_frames = 0;
long g_exitAfter = 120;
std::thread::id g_frameThread;
bool g_frameThreadStable = true;
bool g_timerFired = false;
bool g_timerOnFrameThread = false;
long g_timerFrame = 0;
bool g_sent = false;
long g_messageFrame = 0;
int g_messageId = 0;
int g_messageSize = 0;
bool g_messageOnFrameThread = false;
bool g_exitRequested = false;

constexpr std::int32_t kMessageId = 4242;
const char kMessageData[] = "smoke";

template <typename Fn>
Fn call(AutomationSlot slot)
{
    return reinterpret_cast<Fn>(g_api->slots[slot]);
}

// One message as the tray notifier sends it: a 4-byte id in network order, then the data.
bool sendToPort(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size());
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (ok) {
        std::string packet(4, '\0');
        const std::uint32_t id = htonl(static_cast<std::uint32_t>(kMessageId));
        std::memcpy(packet.data(), &id, 4);
        packet += kMessageData;
        ok = ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
    }
    ::close(fd);
    return ok;
}

int numberAfter(const std::string& text, const char* key)
{
    const auto at = text.find(key);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + std::strlen(key));
}

void writeReport()
{
    const char* path = std::getenv("KESTREL_SMOKE_REPORT");
    if (!path)
        return;
    std::ofstream out(path);
    out << "frames=" << g_frames << "\n"
        << "frame_thread_stable=" << g_frameThreadStable << "\n"
        << "timer_fired=" << g_timerFired << "\n"
        << "timer_on_frame_thread=" << g_timerOnFrameThread << "\n"
        << "timer_frame=" << g_timerFrame << "\n"
        << "message_sent=" << g_sent << "\n"
        << "message_frame=" << g_messageFrame << "\n"
        << "message_id=" << g_messageId << "\n"
        << "message_size=" << g_messageSize << "\n"
        << "message_on_frame_thread=" << g_messageOnFrameThread << "\n";
}

void onFrame()
{
    ++g_frames;
    if (g_frames == 1)
        g_frameThread = std::this_thread::get_id();
    else if (g_frameThread != std::this_thread::get_id())
        g_frameThreadStable = false;

    if (g_frames == 2) {
        F2::Timer::singleShot(F2::Timer::milliseconds(50), [] {
            g_timerFired = true;
            g_timerOnFrameThread = std::this_thread::get_id() == g_frameThread;
            g_timerFrame = g_frames;
        });
    }
    if (g_frames == 3) {
        if (const char* port = std::getenv("KESTREL_SMOKE_PORT"))
            g_sent = sendToPort(port);
    }
    if (g_sent && g_messageFrame == 0) {
        // {"id":4242,"size":5,"frameThread":true} once the handler has run.
        const char* text = call<ValueTextFn_t>(SlotGetValueJson)("lastportmessage");
        const std::string message = text ? text : "";
        const int id = numberAfter(message, "\"id\":");
        if (id == kMessageId) {
            g_messageFrame = g_frames;
            g_messageId = id;
            g_messageSize = numberAfter(message, "\"size\":");
            g_messageOnFrameThread = message.find("\"frameThread\":true") != std::string::npos;
        }
    }
    if (g_frames >= g_exitAfter && !g_exitRequested) {
        g_exitRequested = true;
        writeReport();
        call<VoidFn_t>(SlotRequestExit)();
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int init(AutomationApi_t* table)
{
    g_api = table;
    if (const char* frames = std::getenv("KESTREL_SMOKE_FRAMES"))
        g_exitAfter = std::strtol(frames, nullptr, 10);
    call<SetFrameCallbackFn_t>(SlotSetOnFrameCallback)(&onFrame);
    return 0;
}

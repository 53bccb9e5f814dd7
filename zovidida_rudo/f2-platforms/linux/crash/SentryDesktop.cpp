#include "f2-platforms/linux/crash/SentryDesktop.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr const char kReportPrefix[] = "crash-";
constexpr int kMaxFrames = 64;

// Everything the handler touches is prepared before it can run: it may not allocate.
int g_dirFd = -1;
char g_header[512];
std::size_t g_headerLength = 0;
volatile sig_atomic_t g_handling = 0;
alignas(16) char g_altStack[128 * 1024];

// Small writer over a fixed buffer, flushed with write(2).
struct ReportWriter {
    int fd;
    char buffer[1024];
    std::size_t used = 0;

    void flush()
    {
        std::size_t done = 0;
        while (done < used) {
            const ssize_t n = ::write(fd, buffer + done, used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        used = 0;
    }
    void put(const char* text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i) {
            if (used == sizeof buffer)
                flush();
            buffer[used++] = text[i];
        }
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void number(unsigned long long value, unsigned base)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        while (count > 0)
            put(&digits[--count], 1);
    }
    void hex(unsigned long long value)
    {
        put("0x");
        number(value, 16);
    }
};

// "crash-<seconds>-<pid>.txt" without snprintf.
void reportName(char* out, std::size_t size)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char digits[24];
    std::size_t at = 0;
    auto append = [&](const char* text) {
        while (*text && at + 1 < size)
            out[at++] = *text++;
    };
    auto appendNumber = [&](unsigned long long value) {
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0 && at + 1 < size)
            out[at++] = digits[--count];
    };
    append(kReportPrefix);
    appendNumber(static_cast<unsigned long long>(now.tv_sec));
    append("-");
    appendNumber(static_cast<unsigned long long>(getpid()));
    append(".txt");
    out[at] = '\0';
}

void writeStack(ReportWriter& out)
{
    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) {
        out.put("(no stack)\n");
        return;
    }
    int index = 0;
    do {
        unw_word_t ip = 0;
        if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0)
            break;
        out.put("#");
        out.number(unsigned(index), 10);
        out.put(" ");
        out.hex(ip);
        char name[256];
        unw_word_t offset = 0;
        if (unw_get_proc_name(&cursor, name, sizeof name, &offset) == 0) {
            out.put(" ");
            out.put(name);
            out.put("+");
            out.hex(offset);
        }
        out.put("\n");
    } while (++index < kMaxFrames && unw_step(&cursor) > 0);
}

void onCrash(int signal, siginfo_t* info, void*)
{
    // A fault while reporting ends the process at once.
    if (g_handling)
        _exit(128 + signal);
    g_handling = 1;

    if (g_dirFd >= 0) {
        char name[64];
        reportName(name, sizeof name);
        const int fd = openat(g_dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ReportWriter out{fd, {}};
            out.put(g_header, g_headerLength);
            out.put("signal: ");
            out.number(unsigned(signal), 10);
            out.put("\naddress: ");
            out.hex(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr));
            out.put("\nframes:\n");
            writeStack(out);
            out.flush();
            fsync(fd);
            close(fd);
        }
    }
    // The default action now runs (SA_RESETHAND, SA_NODEFER), so the parent sees the real signal.
    raise(signal);
    _exit(128 + signal);
}

bool makeDirectory(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        return false;
    ::chmod(path.c_str(), 0700);
    return true;
}

std::size_t collect(void* data, std::size_t size, std::size_t count, void*)
{
    (void)data;
    return size * count;
}

} // namespace

SentryDesktop& SentryDesktop::instance()
{
    static SentryDesktop sentry;
    return sentry;
}

SentryDesktop::~SentryDesktop()
{
    if (m_uploader.joinable())
        m_uploader.join();
}

const char* SentryDesktop::environmentName(Environment environment)
{
    switch (environment) {
    case Integration:
        return "integration";
    case Sandbox:
        return "sandbox";
    default:
        return "production";
    }
}

bool SentryDesktop::isUploadAddress(const std::string& url)
{
    constexpr const char scheme[] = "https://";
    constexpr std::size_t length = sizeof scheme - 1;
    if (url.size() <= length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    }
    return true;
}

bool SentryDesktop::launch()
{
    if (m_dbPath.empty() || !makeDirectory(m_dbPath)) {
        GetLogger()->error("Crash reporting is off: no database folder");
        return false;
    }
    const int fd = ::open(m_dbPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        GetLogger()->error("Crash reporting is off: {}", std::strerror(errno));
        return false;
    }
    if (g_dirFd >= 0)
        ::close(g_dirFd);
    g_dirFd = fd;

    const std::string header = "version: " + m_version + "\nenvironment: " + environmentName(m_environment) + "\n";
    g_headerLength = std::min(header.size(), sizeof g_header);
    std::memcpy(g_header, header.data(), g_headerLength);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    if (sigaltstack(&stack, nullptr) != 0)
        GetLogger()->error("No alternate signal stack: {}", std::strerror(errno));

    struct sigaction action{};
    action.sa_sigaction = &onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);

    if (!m_url.empty() && !m_uploader.joinable()) {
        if (!isUploadAddress(m_url)) {
            GetLogger()->error("Crash reports stay on disk: the upload address is not https");
        } else {
            m_uploader = std::thread([path = m_dbPath, url = m_url] { uploadReports(path, url); });
        }
    }
    return true;
}

int SentryDesktop::uploadReports(const std::string& dbPath, const std::string& url)
{
    if (!isUploadAddress(url))
        return 0;
    std::error_code error;
    std::filesystem::directory_iterator it(dbPath, error);
    if (error)
        return 0;
    int sent = 0;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kReportPrefix, 0) != 0 || !entry.is_regular_file(error))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof())
            continue;

        CURL* curl = curl_easy_init();
        if (!curl)
            break;
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/plain");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);

        if (result != CURLE_OK) {
            GetLogger()->error("Can't send a crash report: {}", curl_easy_strerror(result));
            break;
        }
        if (status < 200 || status >= 300) {
            GetLogger()->error("The crash report server answered {}", status);
            break;
        }
        std::filesystem::remove(entry.path(), error);
        ++sent;
    }
    if (sent > 0)
        GetLogger()->info("Sent {} crash report(s)", sent);
    return sent;
}

} // namespace F2

#include "f2-platforms/linux/crash/SentryDesktop.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <curl/curl.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <system_error>
#include <vector>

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

// The loaded modules, taken when reporting is armed: the handler writes each frame as a
// module and an offset, and names are looked up only when a report is read or sent (the
// name lookup allocates, which a signal handler must not).
struct Module {
    unsigned long long start;
    unsigned long long end;
    unsigned long long bias;
    char path[256];
};
constexpr int kMaxModules = 256;
Module g_modules[kMaxModules];
int g_moduleCount = 0;

int addModule(dl_phdr_info* info, std::size_t, void*)
{
    if (g_moduleCount >= kMaxModules)
        return 1;
    unsigned long long low = ~0ULL;
    unsigned long long high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        low = std::min<unsigned long long>(low, info->dlpi_addr + header.p_vaddr);
        high = std::max<unsigned long long>(high, info->dlpi_addr + header.p_vaddr + header.p_memsz);
    }
    if (high == 0)
        return 0;
    Module& module = g_modules[g_moduleCount];
    module.start = low;
    module.end = high;
    module.bias = info->dlpi_addr;
    module.path[0] = '\0';
    const char* name = info->dlpi_name;
    if (name && *name) {
        std::strncpy(module.path, name, sizeof module.path - 1);
        module.path[sizeof module.path - 1] = '\0';
    } else if (g_moduleCount == 0) {
        // The program itself comes first, without a name.
        const ssize_t length = ::readlink("/proc/self/exe", module.path, sizeof module.path - 1);
        module.path[length > 0 ? length : 0] = '\0';
    }
    ++g_moduleCount;
    return 0;
}

void takeModules()
{
    g_moduleCount = 0;
    dl_iterate_phdr(&addModule, nullptr);
}

// Every thread started once reporting is armed gets an alternate signal stack of its own, so
// a stack overflow on any thread still runs the handler (on the overflowing stack it could
// not). Threads are started through the pthread_create below.
std::atomic<bool> g_threadStacks{false};
constexpr std::size_t kThreadAltStackSize = 64 * 1024;

struct ThreadAltStack {
    void* memory = nullptr;
    std::size_t size = 0;
    ~ThreadAltStack()
    {
        if (!memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, size);
    }
};
thread_local ThreadAltStack t_altStack;

void giveThisThreadAnAltStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = kThreadAltStackSize + page;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    // A guard page below, so a handler that ran out of room faults instead of writing past.
    mprotect(memory, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = kThreadAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, size);
        return;
    }
    t_altStack.memory = memory;
    t_altStack.size = size;
}

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

// Unused in sanitizer builds, which start threads through their own interceptor.
[[maybe_unused]] void* startWithAltStack(void* raw)
{
    const ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    giveThisThreadAnAltStack();
    return start.routine(start.argument);
}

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

void writeModules(ReportWriter& out)
{
    out.put("modules:\n");
    for (int i = 0; i < g_moduleCount; ++i) {
        out.put("m");
        out.number(unsigned(i), 10);
        out.put(" ");
        out.hex(g_modules[i].start);
        out.put(" ");
        out.hex(g_modules[i].end);
        out.put(" ");
        out.hex(g_modules[i].bias);
        out.put(" ");
        out.put(g_modules[i].path);
        out.put("\n");
    }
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
        for (int i = 0; i < g_moduleCount; ++i) {
            if (ip >= g_modules[i].start && ip < g_modules[i].end) {
                out.put(" m");
                out.number(unsigned(i), 10);
                out.put("+");
                out.hex(ip - g_modules[i].bias);
                break;
            }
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
            out.put("\nthread: ");
            out.number(static_cast<unsigned long long>(syscall(SYS_gettid)), 10);
            out.put("\n");
            writeModules(out);
            out.put("frames:\n");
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


// A module's function symbols, read from its file: (start, size, name), sorted by start.
struct FunctionSymbol {
    unsigned long long start;
    unsigned long long size;
    std::string name;
};

std::vector<FunctionSymbol> readFunctionSymbols(const std::string& path)
{
    std::vector<FunctionSymbol> symbols;
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0
        || file[EI_CLASS] != ELFCLASS64)
        return symbols;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff > file.size()
        || header.e_shnum > (file.size() - header.e_shoff) / sizeof(Elf64_Shdr))
        return symbols;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), file.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    // The full table when the file has one, else the dynamic one.
    for (const Elf64_Word wanted : {SHT_SYMTAB, SHT_DYNSYM}) {
        for (const auto& section : sections) {
            if (section.sh_type != wanted || section.sh_link >= sections.size()
                || section.sh_entsize != sizeof(Elf64_Sym))
                continue;
            const auto& strings = sections[section.sh_link];
            if (section.sh_offset > file.size() || section.sh_size > file.size() - section.sh_offset
                || strings.sh_offset > file.size() || strings.sh_size > file.size() - strings.sh_offset)
                continue;
            for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
                Elf64_Sym symbol;
                std::memcpy(&symbol, file.data() + section.sh_offset + at, sizeof symbol);
                if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0
                    || symbol.st_name >= strings.sh_size)
                    continue;
                const char* name = file.data() + strings.sh_offset + symbol.st_name;
                const std::size_t length = strnlen(name, strings.sh_size - symbol.st_name);
                symbols.push_back({symbol.st_value, symbol.st_size, std::string(name, length)});
            }
        }
        if (!symbols.empty())
            break;
    }
    std::sort(symbols.begin(), symbols.end(),
              [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.start < b.start; });
    return symbols;
}

std::string demangled(const std::string& name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !text)
        return name;
    std::string result = text;
    std::free(text);
    return result;
}

std::string hexText(unsigned long long value)
{
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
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

    takeModules();
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    if (sigaltstack(&stack, nullptr) != 0)
        GetLogger()->error("No alternate signal stack: {}", std::strerror(errno));
    g_threadStacks.store(true);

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

std::string SentryDesktop::symbolize(const std::string& report)
{
    std::map<int, std::string> modulePaths;
    std::map<int, std::vector<FunctionSymbol>> symbols;
    std::istringstream lines(report);
    std::string result;
    bool inFrames = false;
    int frame = 0;
    for (std::string line; std::getline(lines, line);) {
        result += line;
        if (line == "frames:") {
            inFrames = true;
        } else if (!inFrames && line.size() > 1 && line[0] == 'm' && std::isdigit(static_cast<unsigned char>(line[1]))) {
            // "m<index> <start> <end> <bias> <path>"
            std::istringstream fields(line.substr(1));
            int index = 0;
            std::string start, end, bias;
            if (fields >> index >> start >> end >> bias) {
                std::string path;
                std::getline(fields >> std::ws, path);
                modulePaths[index] = path;
            }
        } else if (inFrames && !line.empty() && line[0] == '#') {
            // "#<n> <address> m<index>+<offset>"
            const auto plus = line.rfind('+');
            const auto module = line.rfind(" m");
            if (plus != std::string::npos && module != std::string::npos && module < plus) {
                const int index = std::atoi(line.c_str() + module + 2);
                const unsigned long long offset = std::strtoull(line.c_str() + plus + 1, nullptr, 16);
                auto found = symbols.find(index);
                if (found == symbols.end())
                    found = symbols.emplace(index, readFunctionSymbols(modulePaths[index])).first;
                // A return address points past its call; look up the call itself.
                const unsigned long long at = frame > 0 && offset > 0 ? offset - 1 : offset;
                const auto& table = found->second;
                auto after = std::upper_bound(table.begin(), table.end(), at,
                                              [](unsigned long long value, const FunctionSymbol& symbol) {
                                                  return value < symbol.start;
                                              });
                while (after != table.begin()) {
                    --after;
                    if (at < after->start + std::max<unsigned long long>(after->size, 1)) {
                        result += " " + demangled(after->name) + "+" + hexText(offset - after->start);
                        break;
                    }
                    if (after->size != 0)
                        break;
                }
            }
            ++frame;
        }
        result += "\n";
    }
    return result;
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
        const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof())
            continue;
        const std::string body = symbolize(raw);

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

// Every thread the process starts goes through here (the program's definition takes the
// place of the C library's for every module), so each gets an alternate signal stack once
// crash reporting is armed. Sanitizer builds keep their own interceptor and stack handling.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KESTREL_NO_THREAD_HOOK 1
#endif
#endif
#else
#define KESTREL_NO_THREAD_HOOK 1
#endif

#ifndef KESTREL_NO_THREAD_HOOK
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!real)
        return EAGAIN;
    if (!F2::g_threadStacks.load(std::memory_order_relaxed))
        return real(thread, attributes, routine, argument);
    auto* start = new (std::nothrow) F2::ThreadStart{routine, argument};
    if (!start)
        return real(thread, attributes, routine, argument);
    const int result = real(thread, attributes, &F2::startWithAltStack, start);
    if (result != 0)
        delete start;
    return result;
}
#endif

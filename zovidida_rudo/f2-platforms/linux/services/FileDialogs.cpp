#include "f2-platforms/linux/services/FileDialogs.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"

extern char** environ;

namespace F2 {

namespace {
std::string joinPatterns(const std::vector<std::string>& patterns)
{
    std::string joined;
    for (const auto& pattern : patterns) {
        if (pattern.empty())
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += pattern;
    }
    return joined;
}

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
} // namespace

ZenityFileDialogs::ZenityFileDialogs(std::string program) : m_program(std::move(program)) {}

std::string ZenityFileDialogs::findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        // Relative PATH entries would depend on the working directory: skip them.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::vector<std::string> ZenityFileDialogs::openFileArguments(const std::string& message,
                                                              const std::vector<std::string>& types)
{
    std::vector<std::string> arguments{"zenity", "--file-selection", "--title=" + message};
    std::vector<std::string> patterns;
    for (const auto& type : types)
        if (!type.empty())
            patterns.push_back("*." + type);
    if (!patterns.empty())
        arguments.push_back("--file-filter=" + joinPatterns(patterns));
    return arguments;
}

std::vector<std::string> ZenityFileDialogs::saveFileArguments(const std::string& title, const std::string& defaultPath,
                                                              const std::vector<std::string>& patterns)
{
    std::vector<std::string> arguments{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                       "--title=" + title};
    if (!defaultPath.empty())
        arguments.push_back("--filename=" + defaultPath);
    const std::string joined = joinPatterns(patterns);
    if (!joined.empty())
        arguments.push_back("--file-filter=" + joined);
    return arguments;
}

std::vector<std::string> ZenityFileDialogs::selectFolderArguments(const std::string& title)
{
    return {"zenity", "--file-selection", "--directory", "--title=" + title};
}

std::optional<std::string> ZenityFileDialogs::run(const std::string& program, const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        F2::GetLogger()->error("Can't create a pipe for '{}': {}", program, std::strerror(errno));
        return std::nullopt;
    }
    F2::io::posix::SpawnFileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), pipeEnds[1], STDOUT_FILENO);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), actions.closeTheRest(), nullptr, argv.data(), environ);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        F2::GetLogger()->error("Can't start '{}': {}", program, std::strerror(spawned));
        return std::nullopt;
    }

    std::string output;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], chunk, sizeof(chunk));
        if (n > 0)
            output.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

std::optional<std::string> ZenityFileDialogs::openFile(const std::string& message, const std::vector<std::string>& types)
{
    auto arguments = openFileArguments(message, types);
    return run(m_program, arguments);
}

std::optional<std::string> ZenityFileDialogs::saveFile(const std::string& title, const std::string& defaultPath,
                                                       const std::vector<std::string>& patterns)
{
    return run(m_program, saveFileArguments(title, defaultPath, patterns));
}

std::optional<std::string> ZenityFileDialogs::selectFolder(const std::string& title)
{
    return run(m_program, selectFolderArguments(title));
}

void ZenityFileDialogs::alert(const std::string& title, const std::string& message)
{
    showSystemAlert(title, message);
}

std::optional<std::string> UnavailableFileDialogs::openFile(const std::string&, const std::vector<std::string>&)
{
    F2::GetLogger()->warn("No file dialog program is installed; the open-file dialog is cancelled");
    return std::nullopt;
}

std::optional<std::string> UnavailableFileDialogs::saveFile(const std::string&, const std::string&,
                                                            const std::vector<std::string>&)
{
    F2::GetLogger()->warn("No file dialog program is installed; the save-file dialog is cancelled");
    return std::nullopt;
}

std::optional<std::string> UnavailableFileDialogs::selectFolder(const std::string&)
{
    F2::GetLogger()->warn("No file dialog program is installed; the folder dialog is cancelled");
    return std::nullopt;
}

void UnavailableFileDialogs::alert(const std::string& title, const std::string& message)
{
    showSystemAlert(title, message);
}

void showSystemAlert(const std::string& title, const std::string& message)
{
    if (!hasDisplay()) {
        F2::GetLogger()->warn("Alert '{}': {}", title, message);
        return;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), nullptr) != 0)
        F2::GetLogger()->error("Alert '{}' could not be shown ({}): {}", title, SDL_GetError(), message);
}

} // namespace F2

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace F2 {

// The system's file dialogs and alerts. Each call blocks its thread until the user has
// answered; a cancelled dialog, or one that could not be shown, gives no path.
//
// Threads: call from a dialog thread, never from the frame thread.
class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // types: file extensions without "*." ("png"); empty means every file.
    virtual std::optional<std::string> openFile(const std::string& message, const std::vector<std::string>& types) = 0;
    // patterns: shell-style patterns ("*.lua"); empty means every file.
    virtual std::optional<std::string> saveFile(const std::string& title, const std::string& defaultPath,
                                                const std::vector<std::string>& patterns) = 0;
    virtual std::optional<std::string> selectFolder(const std::string& title) = 0;
    virtual void alert(const std::string& title, const std::string& message) = 0;
};

// Dialogs shown by the zenity program, started with an argument vector (never a shell);
// alerts through SDL's message box, or only a log line when there is no display.
class ZenityFileDialogs : public IFileDialogs {
public:
    // program: an absolute path to the dialog program.
    explicit ZenityFileDialogs(std::string program);

    // The dialog program found on PATH, empty when there is none.
    static std::string findProgram(const std::string& name = "zenity");

    std::optional<std::string> openFile(const std::string& message, const std::vector<std::string>& types) override;
    std::optional<std::string> saveFile(const std::string& title, const std::string& defaultPath,
                                        const std::vector<std::string>& patterns) override;
    std::optional<std::string> selectFolder(const std::string& title) override;
    void alert(const std::string& title, const std::string& message) override;

    // The argument vectors, the program's own name first.
    static std::vector<std::string> openFileArguments(const std::string& message, const std::vector<std::string>& types);
    static std::vector<std::string> saveFileArguments(const std::string& title, const std::string& defaultPath,
                                                      const std::vector<std::string>& patterns);
    static std::vector<std::string> selectFolderArguments(const std::string& title);

    // Runs program with arguments, its standard output captured, and reaps it. The output
    // without its last line feed when the program exits with 0, else nothing.
    static std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments);

private:
    std::string m_program;
};

// Used when no dialog program is installed: every dialog is cancelled with a log line.
class UnavailableFileDialogs : public IFileDialogs {
public:
    std::optional<std::string> openFile(const std::string& message, const std::vector<std::string>& types) override;
    std::optional<std::string> saveFile(const std::string& title, const std::string& defaultPath,
                                        const std::vector<std::string>& patterns) override;
    std::optional<std::string> selectFolder(const std::string& title) override;
    void alert(const std::string& title, const std::string& message) override;
};

// Shows an alert through SDL's message box; with no display, writes it to the log only.
void showSystemAlert(const std::string& title, const std::string& message);

} // namespace F2

#pragma once

#include <functional>
#include <string>

namespace F2 {

// The system's file dialogs for features: open, save, open and upload, choose a folder.
// Filter patterns are one text separated by ";" ("*.lua;*.txt"); null or empty means none.
//
// Threads: call from any thread. The dialogs run on the dialog thread (DialogHost) and every
// callback given here runs on the frame thread. onDone and onProgress of an upload arrive on
// the threads of the HTTP layer. A cancelled dialog calls nothing.
class NativeSystemDialogs {
public:
    static void OpenFile(const char* title, const char* filterPatterns, std::function<void(std::string)> onSelected);
    // At most one save dialog at a time: a call while one is open does nothing.
    static void SaveFile(const char* title, const char* filterPatterns, const char* defaultPathAndFile,
                         std::function<void(std::string)> onSelected);
    // After the choice, onSelected(path) and then the upload of the file to url.
    static void OpenFileAndUpload(const char* title, const char* filterPatterns, const char* url,
                                  std::function<void(std::string)> onSelected,
                                  std::function<void(int, std::string)> onDone,
                                  std::function<void(long long, long long)> onProgress);
    // Blocks until the user has answered; the chosen folder or an empty text. Refuses (empty
    // text, error log) on the frame thread, which must use SelectFolder instead.
    static std::string SelectFolderDialog(const std::string& title);
    // The folder choice without blocking: onSelected gets the folder on the frame thread.
    static void SelectFolder(const std::string& title, std::function<void(std::string)> onSelected);
    static void ShowAlert(const std::string& title, const std::string& message);

    // Browser-only operations: nothing happens here and the callback is never called.
    static void SaveTextFileContents(const char* name, const char* contents);
    static void GetTextFileContents(const char* filter, unsigned long maxSize,
                                    std::function<void(int, std::string)> onLoaded);
};

} // namespace F2

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace F2 {

// Asks for one file to open without blocking: stores the request (replacing one still
// pending), shows the dialog on the dialog thread and returns at once. The callback gets the
// chosen path on the frame thread, once; a cancelled dialog calls nothing and leaves the
// callback stored until the next request replaces it.
void _tinyfd_openFileDialog(const std::string& message, const std::string& filter,
                            std::function<void(std::string)> onSelected);

// The allowed file types of a filter text: tokens split at every "," and ";", each without a
// leading "*."; empty tokens are kept. An empty filter gives no types (every file).
std::vector<std::string> openPanelFileTypes(const std::string& filter);

} // namespace F2

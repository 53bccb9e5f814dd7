#pragma once

#include <string>
#include <vector>

#include "f2-platforms/renderer/GL/GLFunctions.h"

namespace F2::renderer::GL::testing {

// Makes a table whose every loaded slot records the call, then forwards it to a real table.
// Calls are kept as text: the name and its arguments, "glBindTexture(3553,1)" (numbers in
// decimal, pointers as "p" or "null"). One recorder at a time per process.
class RecordingGLFunctions {
public:
    // real must outlive the recorder; it stays the one that owns the library.
    explicit RecordingGLFunctions(const GLFunctions& real);
    ~RecordingGLFunctions();
    RecordingGLFunctions(const RecordingGLFunctions&) = delete;
    RecordingGLFunctions& operator=(const RecordingGLFunctions&) = delete;

    // A table of wrappers for the loaded slots of real, without a loader.
    GLFunctions makeTable() const;

    const std::vector<std::string>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    // Calls whose text starts with prefix ("glBindTexture" or "glBindTexture(3553,").
    std::size_t count(const std::string& prefix) const;
    // The calls joined with spaces, for readable assertion messages.
    std::string joined() const;

    void record(std::string call) { m_calls.push_back(std::move(call)); }
    const GLFunctions& real() const { return m_real; }
    static RecordingGLFunctions* current();

private:
    const GLFunctions& m_real;
    std::vector<std::string> m_calls;
};

} // namespace F2::renderer::GL::testing

#pragma once

#include <string_view>

namespace F2 {

// Identity of a type within this run: the address of a static that each instantiation has
// on its own. Only compared and hashed; never stored or sent, it changes between runs.
template <typename T>
unsigned long getTypeID()
{
    static const char marker = 0;
    return reinterpret_cast<unsigned long>(&marker);
}

namespace detail {

template <typename T>
constexpr std::string_view prettyFunctionName()
{
    return __PRETTY_FUNCTION__;
}

// Extracts T from the compiler's spelling of prettyFunctionName<T>, e.g.
// "... [with T = F2::EventLogout; ...]" (GCC) or "... [T = F2::EventLogout]" (clang).
constexpr std::string_view qualifiedTypeName(std::string_view pretty)
{
    const std::size_t key = pretty.find("T = ");
    if (key == std::string_view::npos)
        return pretty;
    std::string_view rest = pretty.substr(key + 4);
    const std::size_t end = rest.find_first_of(";]");
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

constexpr std::string_view unqualifiedTypeName(std::string_view name)
{
    // Template arguments may hold "::" themselves; only the part before them counts.
    const std::size_t templateStart = name.find('<');
    const std::string_view head = name.substr(0, templateStart);
    const std::size_t colons = head.rfind("::");
    return colons == std::string_view::npos ? name : name.substr(colons + 2);
}

} // namespace detail

// The type's name as written in the source, without namespaces ("CommandCloseSettingsDialog").
template <typename T>
constexpr std::string_view getTypeName()
{
    return detail::unqualifiedTypeName(detail::qualifiedTypeName(detail::prettyFunctionName<T>()));
}

} // namespace F2

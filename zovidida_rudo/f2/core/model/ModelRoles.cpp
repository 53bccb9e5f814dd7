#include "f2/core/model/ModelRoles.h"

#include <mutex>
#include <string>
#include <unordered_set>

namespace F2::Role {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct Pool {
    std::mutex mutex;
    // Nodes never move, so the characters of every entry stay where they are.
    std::unordered_set<std::string, TextHash, std::equal_to<>> names;
};

Pool& pool()
{
    // Never destroyed: views of its texts may be read during static destruction.
    static Pool* instance = new Pool;
    return *instance;
}

} // namespace

std::string_view intern(std::string_view role)
{
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.names.find(role);
    if (it == p.names.end())
        it = p.names.emplace(role).first;
    return *it;
}

} // namespace F2::Role

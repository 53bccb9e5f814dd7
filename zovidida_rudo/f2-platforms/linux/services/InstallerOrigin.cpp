#include "f2-platforms/linux/services/InstallerOrigin.h"

#include <sqlite3.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "mv/utils/MVStringUtils.h"

namespace F2 {

namespace {
std::mutex g_mutex;
std::string g_lastError;
std::string g_databasePath;

std::string defaultDatabasePath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (dataHome && *dataHome == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.local/share";
    }
    return base + "/Kestrel/QuarantineEventsV2";
}

std::set<std::string> xattrNames(const std::string& path)
{
    std::set<std::string> names;
    errno = 0;
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) {
        g_lastError = std::strerror(errno);
        return names;
    }
    if (size < 1)
        return names;
    std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
    const ssize_t filled = ::listxattr(path.c_str(), buffer.data(), buffer.size());
    if (filled < 0) {
        g_lastError = std::strerror(errno);
        return names;
    }
    if (filled != size)
        return names;
    std::size_t start = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] == '\0') {
            if (i > start)
                names.emplace(buffer.data() + start, i - start);
            start = i + 1;
        }
    }
    return names;
}

std::string xattrValue(const std::string& path, const std::string& name)
{
    errno = 0;
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size >= 1) {
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t filled = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (filled == size)
            return value;
    }
    if (errno != 0)
        g_lastError = std::strerror(errno);
    return {};
}

std::map<std::string, std::string> databaseRecord(const std::string& id)
{
    std::map<std::string, std::string> record;
    const std::string path = g_databasePath.empty() ? defaultDatabasePath() : g_databasePath;
    sqlite3* db = nullptr;
    // Read-only: a missing database must not be created by asking it.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        g_lastError = std::string("sqlite3: ") + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return record;
    }
    sqlite3_stmt* statement = nullptr;
    const char* query = "SELECT * FROM LSQuarantineEvent WHERE LSQuarantineEventIdentifier = ?1";
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) {
        g_lastError = std::string("sqlite3: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return record;
    }
    sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int i = 0; i < columns; ++i) {
            const char* name = sqlite3_column_name(statement, i);
            const unsigned char* text = sqlite3_column_text(statement, i);
            record[name ? name : ""] =
                text ? std::string(reinterpret_cast<const char*>(text),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement, i)))
                     : std::string("null");
        }
    }
    if (step != SQLITE_DONE)
        g_lastError = std::string("sqlite3: ") + sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return record;
}
} // namespace

std::set<std::string> InstallerOrigin::getXAttrList(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_lastError.clear();
    return xattrNames(path);
}

std::string InstallerOrigin::getXAttrValue(const std::string& path, const std::string& name)
{
    std::lock_guard lock(g_mutex);
    g_lastError.clear();
    return xattrValue(path, name);
}

std::string InstallerOrigin::getLastError()
{
    std::lock_guard lock(g_mutex);
    return g_lastError;
}

void InstallerOrigin::setDatabasePath(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_databasePath = path;
}

std::string InstallerOrigin::databasePath()
{
    std::lock_guard lock(g_mutex);
    return g_databasePath.empty() ? defaultDatabasePath() : g_databasePath;
}

std::map<std::string, std::string> InstallerOrigin::getData(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_lastError.clear();
    const auto names = xattrNames(path);

    if (names.count(kQuarantineAttribute)) {
        const std::string value = xattrValue(path, kQuarantineAttribute);
        const auto fields = MVStringUtils::split(value, ';');
        if (!value.empty() && fields.size() > 3) {
            auto record = databaseRecord(fields[3]);
            if (!record.empty())
                return record;
        }
    }

    std::map<std::string, std::string> record;
    if (names.count(kOriginUrlAttribute)) {
        const std::string url = xattrValue(path, kOriginUrlAttribute);
        if (!url.empty()) {
            record["LSQuarantineDataURLString"] = url;
            if (names.count(kReferrerUrlAttribute)) {
                const std::string referrer = xattrValue(path, kReferrerUrlAttribute);
                if (!referrer.empty())
                    record["LSQuarantineOriginURLString"] = referrer;
            }
        }
    }
    return record;
}

} // namespace F2

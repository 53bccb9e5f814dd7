#pragma once

#include <map>
#include <set>
#include <string>

namespace F2 {

// Where a downloaded file came from. Two sources, first match wins:
//  - the attribute "user.kestrel.quarantine" ("flags;time;agent;event id"), whose event id
//    names a row of table LSQuarantineEvent in the quarantine events database (SQLite);
//  - the attribute "user.xdg.origin.url" that browsers set, given as the record's
//    "LSQuarantineDataURLString" (with "user.xdg.referrer.url" as "LSQuarantineOriginURLString").
// The result maps column names to value texts; empty when the file has no record.
//
// Threads: the operations share their state under a mutex.
class InstallerOrigin {
public:
    static std::map<std::string, std::string> getData(const std::string& path);
    static std::set<std::string> getXAttrList(const std::string& path);
    static std::string getXAttrValue(const std::string& path, const std::string& name);
    // The error of the last call, empty when it had none.
    static std::string getLastError();

    // The quarantine events database; by default "$XDG_DATA_HOME/Kestrel/QuarantineEventsV2".
    static void setDatabasePath(const std::string& path);
    static std::string databasePath();

    static constexpr const char* kQuarantineAttribute = "user.kestrel.quarantine";
    static constexpr const char* kOriginUrlAttribute = "user.xdg.origin.url";
    static constexpr const char* kReferrerUrlAttribute = "user.xdg.referrer.url";
};

} // namespace F2

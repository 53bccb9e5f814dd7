#pragma once

#include <cstdint>
#include <string>

namespace F2 {

// What the rest of the system must know about the machine, the operating system, the build
// and the process. Every value is computed on each call. The identity codes are those the
// servers and the analytics already expect, so they stay the same on this platform.
//
// Machine facts come from /etc/machine-id, /proc/cpuinfo, /etc/os-release and uname; the
// application facts from the bundle's Contents/Info.plist.
class PlatformInfo {
public:
    static int osType();
    static int hostOsType();
    static std::int32_t platformId();
    static int brandId();
    static std::string osVersion(int* unused = nullptr);
    static std::string deviceName();
    static std::string applicationId();
    static std::string applicationName();
    static std::string applicationVersion();
    // A salted hash of the machine id: stable per machine, but not the id itself, which other
    // programs use as a secret-ish key. Empty without a machine id.
    static std::string deviceId();
    static std::string deviceUserAgent();
    static std::string deviceManufacturer();
    // Average percent of one core spent in user mode since the first call.
    static float cpuConsumption();
    // Resident size of the process in bytes.
    static std::uint64_t memoryConsumption();

    // The hash behind deviceId, for a given machine id.
    static std::string hashMachineId(const std::string& machineId);

    // Test seams: a folder that stands for "/" when reading the machine's fact files, and the
    // bundle folder (the one holding Contents/); empty restores the real ones.
    static void setFactsRoot(const std::string& root);
    static void setBundlePath(const std::string& bundle);
};

} // namespace F2

#include "utils/platform/PlatformUtils.h"

#include "f2-platforms/linux/PlatformInfo.h"

namespace F2 {

bool isWebMobile()
{
    return PlatformInfo::osType() == kWebMobileOsType;
}

} // namespace F2

#pragma once

namespace F2 {

// The running application object as the platform core sees it.
class IApplication {
public:
    virtual ~IApplication() = default;
};

} // namespace F2

#pragma once

#include <memory>

#include "controllers/CAppUpdate.h"

namespace F2 {

// The main controller: owns the top-level controllers, among them the update controller.
class CMain {
public:
    std::shared_ptr<CAppUpdate> appUpdate = std::make_shared<CAppUpdate>();
};

} // namespace F2

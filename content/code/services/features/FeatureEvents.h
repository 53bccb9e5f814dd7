#pragma once

#include <string>

#include "f2/core/messaging/MVMessage.h"

namespace F2 {

// A feature record's enabled flag, status or params changed (name, version).
F2_DECLARE_EVENT(EventFeatureChange, std::string, int);
// A feature list has been applied; executed at once, so handlers see the new flags.
F2_DECLARE_COMMAND(CommandFeaturesInitialized);
// Developer overrides: (name, enabled, status, params, version), (name, version), all.
F2_DECLARE_EVENT(EventLocalFeatureChange, std::string, bool, std::string, std::string, int);
F2_DECLARE_EVENT(EventLocalFeatureReset, std::string, int);
F2_DECLARE_EVENT(EventLocalFeatureResetAll);

} // namespace F2

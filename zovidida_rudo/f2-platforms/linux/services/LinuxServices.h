#pragma once

namespace F2 {

// Installs the Linux services where the platform-neutral code looks for them: sound sinks
// for media playback. Call once at start-up, before media can play.
void installLinuxServices();

} // namespace F2

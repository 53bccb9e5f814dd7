#include "f2-platforms/linux/services/LinuxServices.h"

#include "f2-platforms/linux/services/LinuxSoundSink.h"
#include "f2/media/TimeSync.h"

namespace F2 {

void installLinuxServices()
{
    media::SoundSyncFactory::SetSinkCreator(&LinuxSoundSink::create);
}

} // namespace F2

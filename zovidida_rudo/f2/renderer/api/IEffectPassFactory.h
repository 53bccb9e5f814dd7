#pragma once

#include <memory>
#include <string>

#include "f2/renderer/api/EffectDefinitions.h"

namespace F2::renderer::shared {

class EffectPass;

// Builds the back end's pass object for every pass an effect file declares. A device is its
// own factory; the effect loader receives it through this face as well as IDevice.
class IEffectPassFactory {
public:
    virtual std::unique_ptr<EffectPass> createEffectPass(const std::string& name,
                                                         const api::EffectDefinitions& definitions) = 0;

protected:
    // Never deleted through this face: the device's own destructor ends it.
    ~IEffectPassFactory() = default;
};

} // namespace F2::renderer::shared

#pragma once

#include "f2/renderer/api/Descriptions.h"

// Immutable fixed-function state objects. The device keeps one per distinct description and
// owns it until the device is destroyed.
namespace F2::renderer::api {

class IBlendState {
public:
    virtual ~IBlendState() = default;
    virtual const BlendStateDescription& getDescription() const = 0;
};

class IDepthStencilState {
public:
    virtual ~IDepthStencilState() = default;
    virtual const DepthStencilStateDescription& getDescription() const = 0;
};

class IRasterizerState {
public:
    virtual ~IRasterizerState() = default;
    virtual const RasterizerStateDescription& getDescription() const = 0;
};

class ISamplerState {
public:
    virtual ~ISamplerState() = default;
    virtual const SamplerStateDescription& getDescription() const = 0;
};

} // namespace F2::renderer::api

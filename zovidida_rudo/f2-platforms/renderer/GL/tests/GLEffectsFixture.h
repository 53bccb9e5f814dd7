#pragma once

#include <cstring>
#include <optional>
#include <string>

#include "f2-platforms/renderer/GL/GLDevices.h"
#include "f2-platforms/renderer/GL/GLEffect.h"
#include "f2-platforms/renderer/GL/GLEffectPass.h"
#include "f2-platforms/renderer/GL/testing/TestEffectLoader.h"
#include "f2-platforms/renderer/GL/tests/GLDeviceFixture.h"
#include "mv/data/MVFileStore.h"

namespace F2::renderer::GL {

// Shader files from the archive built into the test program.
inline std::optional<std::string> ArchiveShader(const std::string& path)
{
    static MVFileStore store("res.vdat");
    if (!store.hasItem(path))
        return std::nullopt;
    return store.loadFile(path).toStdString();
}

// A variant device over a recorded Mesa context, with shaders from the archive and an effect
// loader whose recipes the test adds.
class GLEffectsFixture : public GLDeviceFixture {
protected:
    template <typename Device = OpenGL3Device>
    Device& makeVariant()
    {
        auto device = std::make_unique<Device>(std::move(m_table));
        Device& result = *device;
        m_variant = std::move(device);
        m_variant->setShaderSource(ArchiveShader);
        auto loader = std::make_unique<testing::TestEffectLoader>(m_variant.get());
        m_loader = loader.get();
        m_variant->setEffectLoader(std::move(loader));
        m_recorder->clear();
        return result;
    }

    void TearDown() override
    {
        m_variant.reset();
        GLDeviceFixture::TearDown();
    }

    static testing::TestEffectLoader::Pass quadPass(api::EffectDefinitions shaderDefinitions = {})
    {
        testing::TestEffectLoader::Pass pass;
        pass.inputs = {{"a_position", 0, 0}};
        shared::ConstantBufferLayout constants;
        constants.name = "Constants";
        constants.elements = {{"u_color", shared::ConstantVec4, 1},
                              {"u_weights", shared::ConstantFloat, 3},
                              {"u_transforms", shared::ConstantMat3, 2}};
        pass.constantBuffers = {constants};
        pass.shaderDefinitions = std::move(shaderDefinitions);
        pass.vertexShader = "quad.vshader";
        pass.fragmentShader = "quad.fshader";
        return pass;
    }

    GLEffectPass* firstPass(api::IEffect* effect) const
    {
        return effect ? dynamic_cast<GLEffectPass*>(effect->getDefaultTechnique()->getEffectPass(std::size_t{0}))
                      : nullptr;
    }

    api::IBuffer* makeConstants(BaseGLDevice& device, std::size_t size = 128)
    {
        api::BufferDescription description;
        description.size = size;
        description.usage = api::BufferUsageDynamic;
        description.cpuAccessFlags = api::CpuAccessRead | api::CpuAccessWrite;
        description.bufferType = api::BufferTypeConstant;
        return device.createBuffer(description);
    }

    static void write(api::IBuffer* buffer, std::size_t offset, const void* data, std::size_t size)
    {
        ASSERT_TRUE(buffer->updateSubresource(offset, size, data));
    }

    std::unique_ptr<BaseGLDevice> m_variant;
    testing::TestEffectLoader* m_loader = nullptr;
};

} // namespace F2::renderer::GL

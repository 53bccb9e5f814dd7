#include <fmt/format.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <thread>

#include "f2-platforms/renderer/GL/GLBuffer.h"
#include "f2-platforms/renderer/GL/GLFramebuffer.h"
#include "f2-platforms/renderer/GL/GLTexture2D.h"
#include "f2-platforms/renderer/GL/GLVertexLayout.h"
#include "f2-platforms/renderer/GL/tests/GLDeviceFixture.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL {
namespace {

using GLResourcesTest = GLDeviceFixture;

api::Texture2DDescription texture(std::uint32_t w, std::uint32_t h, api::TextureFormat format = api::TextureFormatRGBA8)
{
    api::Texture2DDescription d;
    d.width = w;
    d.height = h;
    d.format = format;
    return d;
}

std::vector<std::uint8_t> readTexture(const GLFunctions& gl, const GLTexture2D* t, std::size_t bytes)
{
    std::vector<std::uint8_t> pixels(bytes, 0xEE);
    gl.glBindTexture(GL_TEXTURE_2D, t->getName());
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glGetTexImage(GL_TEXTURE_2D, 0, t->getFormat().pixelFormat, t->getFormat().dataType, pixels.data());
    return pixels;
}

std::vector<std::uint8_t> readBuffer(api::IBuffer* buffer)
{
    const auto size = buffer->getBufferDescription().size;
    auto* p = static_cast<const std::uint8_t*>(buffer->mapMemory(0, size, api::BufferMapRead));
    if (!p)
        return {};
    std::vector<std::uint8_t> bytes(p, p + size);
    buffer->unmapMemory(const_cast<std::uint8_t*>(p));
    return bytes;
}

std::string lastLog()
{
    return F2::GetLastLoggedMessages();
}

TEST_F(GLResourcesTest, TextureCreateFillAndReadBack)
{
    auto& device = makeDevice();
    std::vector<std::uint8_t> pixels(4 * 4 * 4);
    std::iota(pixels.begin(), pixels.end(), 0);
    auto d = texture(4, 4);
    d.initialData = pixels.data();
    auto* t = static_cast<GLTexture2D*>(device.createTexture2D(d));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getDescription().initialData, nullptr);
    EXPECT_EQ(readTexture(real(), t, pixels.size()), pixels);
    EXPECT_EQ(device.getDeviceMetrics().textures, 1u);
    EXPECT_EQ(device.getDeviceMetrics().totalMemory, 64u);

    const std::uint8_t patch[2 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(t->update(0, 1, 2, 2, 2, patch, 0));
    const auto after = readTexture(real(), t, pixels.size());
    EXPECT_EQ(std::memcmp(&after[(2 * 4 + 1) * 4], patch, 8), 0);
    EXPECT_EQ(std::memcmp(&after[(3 * 4 + 1) * 4], patch + 8, 8), 0);
    EXPECT_EQ(after[0], 0) << "outside the region nothing changes";
    device.destroyTexture2D(t);
    EXPECT_EQ(device.getDeviceMetrics().textures, 0u);
    EXPECT_EQ(device.getDeviceMetrics().totalMemory, 0u);
}

TEST_F(GLResourcesTest, MipLevelCountsAndImmutableTextures)
{
    auto& device = makeDevice();
    const struct {
        std::uint32_t w, h, asked, got;
    } cases[] = {{256, 64, 0, 1}, {256, 64, 20, 9}, {1, 1, 5, 1}};
    for (const auto& c : cases) {
        auto d = texture(c.w, c.h);
        d.mipLevels = c.asked;
        auto* t = device.createTexture2D(d);
        EXPECT_EQ(t->getDescription().mipLevels, c.got);
        device.destroyTexture2D(t);
    }
    auto d = texture(2, 2);
    d.usage = api::BufferUsageImmutable;
    auto* t = device.createTexture2D(d);
    const std::uint8_t data[16] = {};
    EXPECT_FALSE(t->update(0, 0, 0, 2, 2, data, 0));
    device.destroyTexture2D(t);
}

TEST_F(GLResourcesTest, ManagedTextureUploadsItsCopyAtFlush)
{
    auto& device = makeDevice();
    auto d = texture(64, 64);
    d.keepCopy = true;
    auto* t = static_cast<GLTexture2D*>(device.createTexture2D(d));
    ASSERT_TRUE(t->isFullyManaged());
    t->flush();
    EXPECT_FALSE(t->isDirty());
    std::vector<std::uint8_t> region(16 * 16 * 4, 0xAB);
    ASSERT_TRUE(t->update(0, 8, 8, 16, 16, region.data(), 0));
    EXPECT_TRUE(t->isDirty());
    MipLevelData& level = t->getStorage()->level(0);
    EXPECT_EQ(level.bytes()[8 * 256 + 31], 0);
    EXPECT_EQ(level.bytes()[8 * 256 + 32], 0xAB);
    EXPECT_EQ(level.bytes()[23 * 256 + 95], 0xAB);
    EXPECT_EQ(level.bytes()[23 * 256 + 96], 0);
    EXPECT_EQ(level.bytes()[24 * 256 + 32], 0);
    EXPECT_FALSE(t->update(0, 60, 0, 16, 1, region.data(), 0)) << "a region past the level is refused";
    t->flush();
    const auto pixels = readTexture(real(), t, 64 * 64 * 4);
    EXPECT_EQ(pixels[10 * 256 + 40], 0xAB);
    EXPECT_EQ(pixels[0], 0);
    device.destroyTexture2D(t);
}

TEST_F(GLResourcesTest, SizesBeyondTheDeviceLimitsAreRefused)
{
    auto& device = makeDevice();
    const auto limit = static_cast<std::uint32_t>(device.getDeviceCapabilities().maxTextureSize);
    ASSERT_GT(limit, 0u);
    EXPECT_EQ(device.createTexture2D(texture(limit + 1, 1)), nullptr);
    // 65536 x 65536 x 16 bytes wraps 32-bit arithmetic to 0.
    EXPECT_EQ(device.createTexture2D(texture(65536, 65536, api::RGBA32F)), nullptr);
    EXPECT_EQ(GLTextureFormat::GetGLFormat(api::RGBA32F, APIOpenGL3, true).areaSize64(65536, 65536),
              std::uint64_t{1} << 36);
    api::BufferDescription huge;
    huge.size = std::uint64_t{1} << 62;
    EXPECT_EQ(device.createBuffer(huge), nullptr);
    EXPECT_EQ(device.getDeviceMetrics().textures, 0u);
}

TEST_F(GLResourcesTest, AreaSizesOfBlockFormats)
{
    const struct {
        api::TextureFormat format;
        std::uint32_t w, h, bytes;
    } cases[] = {
        {api::TextureFormatETC1, 5, 3, 16},
        {api::TextureFormatBC3, 5, 3, 32},
        {api::TextureFormatPVRTC_RGB_2BPP_V1, 4, 4, 32},
        {api::TextureFormatPVRTC_RGB_4BPP_V1, 4, 4, 32},
        {api::TextureFormatPVRTC_RGBA_2BPP_V2, 9, 5, 32},
        {api::TextureFormatRGB8, 3, 3, 27},
    };
    for (const auto& c : cases) {
        const GLTextureFormat& f = GLTextureFormat::GetGLFormat(c.format, APIOpenGL3, true);
        EXPECT_EQ(f.areaSize(c.w, c.h), c.bytes) << c.format;
        EXPECT_EQ(f.areaSize64(c.w, c.h), c.bytes) << c.format;
    }
    EXPECT_EQ(GLTextureFormat::GetGLFormat(api::TextureFormatL8, APIOpenGL3, true).internalFormat,
              GLenum{GL_R8});
    EXPECT_EQ(GLTextureFormat::GetGLFormat(api::TextureFormatL8, APIOpenGL2, true).internalFormat,
              GLenum{GL_ALPHA8});
}

TEST_F(GLResourcesTest, BufferCreateFillAndReadBack)
{
    auto& device = makeDevice();
    std::vector<std::uint8_t> initial(64);
    std::iota(initial.begin(), initial.end(), 0);
    api::BufferDescription d;
    d.size = 64;
    d.cpuAccessFlags = api::CpuAccessRead | api::CpuAccessWrite;
    d.initialData = initial.data();
    auto* buffer = device.createBuffer(d);
    ASSERT_NE(dynamic_cast<GLVertexBufferObjectMapBufferRange*>(buffer), nullptr);
    EXPECT_EQ(readBuffer(buffer), initial);

    const std::uint8_t patch[4] = {0xF0, 0xF1, 0xF2, 0xF3};
    ASSERT_TRUE(buffer->updateSubresource(16, 4, patch));
    auto bytes = readBuffer(buffer);
    EXPECT_EQ(std::memcmp(&bytes[16], patch, 4), 0);
    EXPECT_EQ(bytes[15], 15);
    EXPECT_EQ(bytes[20], 20);

    EXPECT_EQ(buffer->mapMemory(60, 8, api::BufferMapWrite), nullptr);
    EXPECT_EQ(buffer->mapMemory(8, ~std::uint64_t{0} - 4, api::BufferMapWrite), nullptr) << "offset + size wraps";
    EXPECT_EQ(buffer->mapMemory(0, 0, api::BufferMapWrite), nullptr);
    EXPECT_EQ(device.getDeviceMetrics().buffers, 1u);
    device.destroyBuffer(buffer);
    EXPECT_EQ(device.getDeviceMetrics().buffers, 0u);
}

TEST_F(GLResourcesTest, PartialMapInvalidatesAndFlushesOnlyItsRange)
{
    auto& device = makeDevice();
    std::vector<std::uint8_t> initial(64, 0x11);
    api::BufferDescription d;
    d.size = 64;
    d.cpuAccessFlags = api::CpuAccessRead | api::CpuAccessWrite;
    d.initialData = initial.data();
    auto* buffer = static_cast<GLVertexBufferObject*>(device.createBuffer(d));
    calls().clear();
    auto* p = static_cast<std::uint8_t*>(buffer->mapMemory(16, 8, api::BufferMapWriteDiscard));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x22, 8);
    buffer->unmapMemory(p);
    const GLbitfield rangeFlags = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                                  GL_MAP_UNSYNCHRONIZED_BIT;
    EXPECT_EQ(calls().count(fmt::format("glMapBufferRange({},16,8,{})", GL_ARRAY_BUFFER, rangeFlags)), 1u)
        << calls().joined();
    EXPECT_EQ(calls().count(fmt::format("glFlushMappedBufferRange({},0,8)", GL_ARRAY_BUFFER)), 1u);
    const auto bytes = readBuffer(buffer);
    EXPECT_EQ(bytes[15], 0x11);
    EXPECT_EQ(bytes[16], 0x22);
    EXPECT_EQ(bytes[23], 0x22);
    EXPECT_EQ(bytes[24], 0x11);

    calls().clear();
    buffer->unmapMemory(buffer->mapMemory(0, 64, api::BufferMapWriteDiscard));
    EXPECT_EQ(calls().count(fmt::format("glMapBufferRange({},0,64,{})", GL_ARRAY_BUFFER,
                                        rangeFlags | GL_MAP_INVALIDATE_BUFFER_BIT)),
              1u)
        << calls().joined();
    api::BufferDescription writeOnly = d;
    writeOnly.cpuAccessFlags = api::CpuAccessWrite;
    auto* other = device.createBuffer(writeOnly);
    EXPECT_EQ(other->mapMemory(0, 4, api::BufferMapRead), nullptr);
    device.destroyBuffer(other);
    device.destroyBuffer(buffer);
}

TEST_F(GLResourcesTest, BufferFormsFollowTheEntryPoints)
{
    editTable().glMapBufferRange = nullptr;
    auto& device = makeDevice();
    api::BufferDescription d;
    d.size = 128;
    d.usage = api::BufferUsageDynamic;
    d.cpuAccessFlags = api::CpuAccessWrite;
    auto* dynamic = device.createBuffer(d);
    auto* noMaps = dynamic_cast<GLVertexBufferObjectNoMaps*>(dynamic);
    ASSERT_NE(noMaps, nullptr);
    d.usage = api::BufferUsageStatic;
    auto* staticBuffer = device.createBuffer(d);
    EXPECT_NE(dynamic_cast<GLVertexBufferObjectMapBuffer*>(staticBuffer), nullptr);

    const std::uint8_t a[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::uint8_t b[20] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    ASSERT_TRUE(dynamic->updateSubresource(10, 10, a));
    ASSERT_TRUE(dynamic->updateSubresource(100, 20, b));
    EXPECT_FALSE(dynamic->updateSubresource(120, 20, b));
    calls().clear();
    noMaps->flush();
    EXPECT_EQ(calls().count(fmt::format("glBufferSubData({},10,110,p)", GL_ARRAY_BUFFER)), 1u) << calls().joined();
    EXPECT_FALSE(noMaps->isDirty());
    std::vector<std::uint8_t> whole(128, 3);
    ASSERT_TRUE(dynamic->updateSubresource(0, 128, whole.data()));
    calls().clear();
    noMaps->flush();
    EXPECT_EQ(calls().count("glBufferData"), 2u) << calls().joined();

    std::vector<std::uint8_t> gpu(128);
    real().glBindBuffer(GL_ARRAY_BUFFER, noMaps->getName());
    auto* mapped = static_cast<std::uint8_t*>(real().glMapBufferRange(GL_ARRAY_BUFFER, 0, 128, GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(mapped, mapped + 128), whole);
    real().glUnmapBuffer(GL_ARRAY_BUFFER);
    real().glBindBuffer(GL_ARRAY_BUFFER, 0);
    device.destroyBuffer(dynamic);
    device.destroyBuffer(staticBuffer);
}

TEST_F(GLResourcesTest, ConstantBuffersAreEmulatedWithoutUniformBuffers)
{
    editTable().glUniformBlockBinding = nullptr;
    auto& device = makeDevice();
    const std::uint8_t init[16] = {9};
    api::BufferDescription d;
    d.size = 16;
    d.bufferType = api::BufferTypeConstant;
    d.initialData = init;
    auto* buffer = device.createBuffer(d);
    auto* emulated = dynamic_cast<GLEmulatedBufferObject*>(buffer);
    ASSERT_NE(emulated, nullptr);
    EXPECT_EQ(emulated->bytes()[0], 9);
    EXPECT_EQ(emulated->getName(), 0u);
    device.destroyBuffer(buffer);
}

TEST_F(GLResourcesTest, FramebufferRendersAndReadsBack)
{
    auto& device = makeDevice();
    auto* color = static_cast<GLTexture2D*>(device.createTexture2D(texture(8, 8)));
    auto depthDescription = texture(8, 8, api::TextureFormatDepth24Stencil8);
    auto* depth = device.createRenderTarget(depthDescription);
    api::FramebufferDescription d{8, 8, {color, depth}};
    auto* framebuffer = static_cast<GLFramebuffer*>(device.createFramebuffer(d));
    ASSERT_NE(framebuffer, nullptr) << lastLog();
    EXPECT_EQ(color->getReferenceCount(), 2u);

    context().bindDrawFramebuffer(framebuffer);
    context().setViewport({0, 0, 8, 8});
    context().clearRenderTargets(F2::Color(10, 20, 30, 255), 1.0f, 0, true, true);
    std::vector<std::uint8_t> pixels(8 * 8 * 4);
    real().glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[1], 20);
    EXPECT_EQ(pixels[2], 30);
    EXPECT_EQ(readTexture(real(), color, pixels.size()), pixels);
    context().bindDrawFramebuffer(nullptr);

    device.destroyTexture2D(color);
    device.destroyRenderTarget(depth);
    EXPECT_EQ(device.getDeviceMetrics().textures, 1u) << "the framebuffer still holds its attachments";
    calls().clear();
    device.destroyFramebuffer(framebuffer);
    EXPECT_EQ(device.getDeviceMetrics().textures, 0u);
    EXPECT_EQ(calls().count("glDeleteTextures"), 1u);
    EXPECT_EQ(calls().count("glDeleteRenderbuffers"), 1u);
    EXPECT_EQ(calls().count("glDeleteFramebuffers"), 1u);
}

TEST_F(GLResourcesTest, FramebufferFailuresAreLogged)
{
    auto& device = makeDevice();
    auto* rgba1 = device.createTexture2D(texture(4, 4));
    auto* rgba2 = device.createTexture2D(texture(4, 4));
    auto* l8 = device.createTexture2D(texture(4, 4, api::TextureFormatL8));
    auto* depth16 = device.createRenderTarget(texture(4, 4, api::TextureFormatDepth16));
    auto* depth24 = device.createRenderTarget(texture(4, 4, api::TextureFormatDepth24));
    auto* stencil8 = device.createRenderTarget(texture(4, 4, api::TextureFormatStencil8));
    auto* packed = device.createRenderTarget(texture(4, 4, api::TextureFormatDepth24Stencil8));
    const struct {
        std::vector<api::IImage*> attachments;
        const char* message;
    } cases[] = {
        {{rgba1, rgba2}, "Too much color attachments while building the frame buffer"},
        {{depth16, depth24}, "Depth is already attached"},
        {{stencil8, packed}, "Stencil is already attached"},
        {{l8}, "Unsupported attachment format. Only uncomressed RGB*/RGBA*, Stencil*, Depth* and DepthStencil are "
               "supported."},
        {{}, "Framebuffer status is FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
    };
    for (const auto& c : cases) {
        const auto framebuffers = calls().count("glGenFramebuffers");
        EXPECT_EQ(device.createFramebuffer({4, 4, c.attachments}), nullptr) << c.message;
        EXPECT_GT(calls().count("glGenFramebuffers"), framebuffers);
        const std::string log = lastLog();
        EXPECT_NE(log.rfind(c.message), std::string::npos) << c.message;
    }
    EXPECT_EQ(dynamic_cast<GLResource*>(rgba1)->getReferenceCount(), 1u) << "a failed build keeps no references";
    for (api::IImage* image : {depth16, depth24, stencil8, packed})
        device.destroyRenderTarget(image);
    for (api::ITexture2D* t : {rgba1, rgba2, l8})
        device.destroyTexture2D(t);
    EXPECT_EQ(device.getDeviceMetrics().totalMemory, 0u);
}

TEST_F(GLResourcesTest, DeviceDestructionDeletesEachResourceOnce)
{
    auto& device = makeDevice();
    auto* color = device.createTexture2D(texture(4, 4));
    auto* depth = device.createRenderTarget(texture(4, 4, api::TextureFormatDepth16));
    ASSERT_NE(device.createFramebuffer({4, 4, {color, depth}}), nullptr);
    api::BufferDescription bd;
    bd.size = 32;
    bd.cpuAccessFlags = api::CpuAccessWrite;
    auto* buffer = device.createBuffer(bd);
    api::VertexLayoutElement element{"a_position", api::DataTypeFloat, 2, 0, 8, 0, false, false};
    auto* layout = device.createVertexLayout(&element, 1, nullptr);
    EXPECT_EQ(device.createVertexLayout(&element, 1, nullptr), layout);
    const api::IBuffer* buffers[] = {buffer};
    auto* source = device.createStreamSource(layout, buffers, 1);
    EXPECT_EQ(device.createStreamSource(layout, buffers, 1), source);
    (void)device.createTexture2D(texture(2, 2));
    calls().clear();
    m_device.reset();
    EXPECT_EQ(calls().count("glDeleteTextures"), 2u) << calls().joined();
    EXPECT_EQ(calls().count("glDeleteRenderbuffers"), 1u);
    EXPECT_EQ(calls().count("glDeleteFramebuffers"), 1u);
    EXPECT_EQ(calls().count("glDeleteBuffers"), 1u);
    EXPECT_EQ(calls().count("glDeleteVertexArrays"), 1u);
    EXPECT_EQ(calls().count("glDeleteSamplers"), 2u) << "the default and the initial texture sampler";
}

TEST_F(GLResourcesTest, ReleaseOnAnotherThreadQueuesTheDeletion)
{
    auto& device = makeDevice();
    auto* t = device.createTexture2D(texture(4, 4));
    std::thread([&] { device.destroyTexture2D(t); }).join();
    EXPECT_EQ(device.getDeferredDeletionCount(), 1u);
    EXPECT_EQ(calls().count("glDeleteTextures"), 0u) << "GL was called without the context";
    device.processDeferredDeletions();
    EXPECT_EQ(device.getDeferredDeletionCount(), 0u);
    EXPECT_EQ(calls().count("glDeleteTextures"), 1u);
    EXPECT_EQ(device.getDeviceMetrics().textures, 0u);

    auto* u = device.createTexture2D(texture(4, 4));
    std::thread([&] { device.destroyTexture2D(u); }).join();
    calls().clear();
    m_device.reset();
    EXPECT_EQ(calls().count("glDeleteTextures"), 1u) << "a queued deletion still happens with the device";
}

TEST_F(GLResourcesTest, ContextLossForgetsAndRestoreRebuilds)
{
    auto& device = makeDevice();
    auto* t = static_cast<GLTexture2D*>(device.createTexture2D(texture(4, 4)));
    auto* framebuffer = static_cast<GLFramebuffer*>(device.createFramebuffer({4, 4, {t}}));
    ASSERT_NE(framebuffer, nullptr);
    device.processDeviceLost();
    EXPECT_EQ(t->getName(), 0u);
    EXPECT_EQ(device.getDeviceMetrics().textures, 0u);
    EXPECT_EQ(device.getImmediateContext(), nullptr);
    device.processDeviceRestored();
    EXPECT_NE(t->getName(), 0u);
    EXPECT_NE(framebuffer->getName(), 0u);
    EXPECT_EQ(t->getReferenceCount(), 2u) << "a rebuild takes no further references";
    device.destroyFramebuffer(framebuffer);
    device.destroyTexture2D(t);
}

// Removes another listener (which then dies) from inside its own notification.
struct RemovingListener : api::IDeviceStateListener, api::IResourceStateListener {
    api::IDevice* device = nullptr;
    api::IResource* resource = nullptr;
    std::unique_ptr<RemovingListener> victim;
    int* calls = nullptr; // outlives the listener

    void deviceLost(api::IDevice*) override { removeVictim(); }
    void deviceRestored(api::IDevice*) override { ++*calls; }
    void resourceLost(api::IResource*) override { removeVictim(); }
    void resourceRestored(api::IResource*) override { ++*calls; }
    void removeVictim()
    {
        ++*calls;
        if (!victim)
            return;
        if (device)
            device->removeDeviceStateListener(victim.get());
        if (resource)
            resource->removeResourceStateListener(victim.get());
        victim.reset();
    }
};

TEST_F(GLResourcesTest, ListenersRemovedDuringANotificationAreNotCalled)
{
    auto& device = makeDevice();
    auto* t = device.createTexture2D(texture(4, 4));
    for (bool onResource : {false, true}) {
        int firstCalls = 0;
        int victimCalls = 0;
        RemovingListener first;
        first.calls = &firstCalls;
        first.victim = std::make_unique<RemovingListener>();
        first.victim->calls = &victimCalls;
        if (onResource) {
            first.resource = t;
            t->registerResourceStateListener(&first);
            t->registerResourceStateListener(first.victim.get());
        } else {
            first.device = &device;
            device.registerDeviceStateListener(&first);
            device.registerDeviceStateListener(first.victim.get());
        }
        device.processDeviceLost(); // a freed victim called here would show under the sanitizers
        device.processDeviceRestored();
        EXPECT_EQ(first.victim, nullptr);
        EXPECT_EQ(firstCalls, 2) << (onResource ? "resource" : "device");
        EXPECT_EQ(victimCalls, 0) << (onResource ? "resource" : "device");
        if (onResource)
            t->removeResourceStateListener(&first);
        else
            device.removeDeviceStateListener(&first);
    }
    device.destroyTexture2D(t);
}

class GLLegacyTest : public GLDeviceFixture {
protected:
    void SetUp() override { setUpContext(Profile::Legacy, APIOpenGL2); }
};

TEST_F(GLLegacyTest, LegacyContextLoadsOnlyTheLegacyApi)
{
    GLFunctions core;
    EXPECT_FALSE(m_egl->loadFunctions(APIOpenGL3, &core)) << "a 2.1 context under API 1";
    auto& device = makeDevice();
    EXPECT_EQ(device.getAPI(), APIOpenGL2);
    auto* t = static_cast<GLTexture2D*>(device.createTexture2D(texture(2, 2, api::TextureFormatL8)));
    EXPECT_EQ(t->getFormat().internalFormat, GLenum{GL_ALPHA8});
    const std::uint8_t alpha[4] = {1, 2, 3, 4};
    EXPECT_TRUE(t->update(0, 0, 0, 2, 2, alpha, 0));
    EXPECT_EQ(readTexture(real(), t, 4), std::vector<std::uint8_t>(alpha, alpha + 4));
    device.destroyTexture2D(t);
}

} // namespace
} // namespace F2::renderer::GL

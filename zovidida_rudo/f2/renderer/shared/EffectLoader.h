#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "f2/renderer/api/EffectDefinitions.h"
#include "f2/renderer/api/IEffectPassFactory.h"
#include "f2/renderer/shared/EffectPass.h"

namespace F2 {
class MVDataSource;
}
namespace F2::lua {
class State;
}
namespace F2::renderer::api {
class IDevice;
}

namespace F2::renderer::shared {

// What the two factory functions of one reload share: the technique the script named last.
struct LoaderState {
    EffectTechnique* technique = nullptr;
};

// Builds effects from the effect description files of the resource archive. The files are Lua
// chunks run against the runtime "effects_runtime.lua" in one interpreter that lives as long as
// the loader; passes come from the pass factory, render states from the device.
//
// Threads: the thread that drives the device, one call at a time; no locks.
class EffectLoader final : public IEffectLoader {
public:
    // Opens an archive entry by name; null when there is none.
    using ResourceOpener = std::function<std::shared_ptr<MVDataSource>(const std::string& name)>;

    static constexpr const char* RuntimeFile = "effects_runtime.lua";

    EffectLoader(api::IDevice* device, IEffectPassFactory* factory, ResourceOpener opener = {});
    ~EffectLoader() override;
    EffectLoader(const EffectLoader&) = delete;
    EffectLoader& operator=(const EffectLoader&) = delete;

    std::unique_ptr<EffectProxy> createEffect(const std::string& name,
                                              const api::EffectDefinitions& definitions) override;
    bool reloadEffect(EffectProxy* effect) override;
    // Sets the script global "strict_checks"; the runtime sets it to true when it loads.
    void performStrictChecks(bool enabled);

    void setResourceOpener(ResourceOpener opener) { m_opener = std::move(opener); }
    bool isRuntimeReady() const { return m_runtimeReady; }

    // Everything left in the source, read in blocks of 4,096 bytes until a read gives nothing:
    // a short block does not mean the end. Nothing when the source gives more than `limit`.
    static std::optional<std::string> ReadWhole(MVDataSource& source, std::uint64_t limit = 64u << 20);

private:
    struct Session;

    std::optional<std::string> readFile(const std::string& name) const;
    bool initializeRuntime();
    void bindEffectPass();
    void bindEffectTechnique();
    void bindInputLayout();
    void bindConstantsLayout();
    void bindDefinitions();
    void bindSamplerState();
    void bindBlendState();
    void bindDepthStencilState();
    void bindRasterizerState();

    // Runs the effect file `text` for the session's effect; true when it ran without error.
    bool runEffect(Session& session, const std::string& text);
    void bindFactories(Session& session);
    void disarmFactories();

    api::IDevice* m_device;
    IEffectPassFactory* m_factory;
    std::unique_ptr<lua::State> m_lua;
    bool m_runtimeReady = false;
    ResourceOpener m_opener;
    Session* m_session = nullptr;  // the load under way, if any
    std::uint64_t m_generation = 0; // counts loads; objects handed to scripts carry theirs
};

} // namespace F2::renderer::shared

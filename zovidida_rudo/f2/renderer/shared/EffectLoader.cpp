#include "f2/renderer/shared/EffectLoader.h"

#include <cfloat>
#include <utility>

#include "f2/renderer/api/Descriptions.h"
#include "f2/renderer/api/IDevice.h"
#include "mv/data/MVDataSource.h"
#include "mv/lua/LuaState.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::shared {

namespace {

constexpr const char* kPassType = "EffectPass";
constexpr const char* kTechniqueType = "EffectTechnique";
constexpr const char* kInputLayoutType = "InputLayoutElement";
constexpr const char* kConstantsLayoutType = "ConstBufferLayoutElement";
constexpr const char* kDefinitionsType = "EffectDefinitions";
constexpr const char* kSamplerType = "ISamplerState";
constexpr const char* kBlendType = "IBlendState";
constexpr const char* kDepthStencilType = "IDepthStencilState";
constexpr const char* kRasterizerType = "IRasterizerState";

// Slots beyond this are refused: a pass keeps a vector as long as its highest slot.
constexpr lua_Integer kMaxSlot = 31;

using InputLayout = std::vector<InputLayoutElement>;

// A number field within [0, count) or the default: out-of-range values would index the back
// ends' token tables.
std::uint32_t EnumField(lua_State* L, int table, const char* key, std::uint32_t count, std::uint32_t fallback)
{
    const auto value = lua::GetIntegerField(L, table, key);
    if (!value || *value < 0 || *value >= static_cast<lua_Integer>(count))
        return fallback;
    return static_cast<std::uint32_t>(*value);
}

std::uint32_t EnumAt(lua_State* L, int table, lua_Integer position, std::uint32_t count, std::uint32_t fallback)
{
    const auto value = lua::GetIntegerAt(L, table, position);
    if (!value || *value < 0 || *value >= static_cast<lua_Integer>(count))
        return fallback;
    return static_cast<std::uint32_t>(*value);
}

bool BoolField(lua_State* L, int table, const char* key, bool fallback)
{
    return lua::GetBoolField(L, table, key).value_or(fallback);
}

float FloatField(lua_State* L, int table, const char* key, float fallback)
{
    const auto value = lua::GetNumberField(L, table, key);
    if (!value || !(*value >= -FLT_MAX && *value <= FLT_MAX))
        return fallback;
    return static_cast<float>(*value);
}

// Pushes the sub-table `key` of the table at `table`, or nil; returns whether it is a table.
bool PushSubTable(lua_State* L, int table, const char* key)
{
    if (lua_type(L, table) != LUA_TTABLE) {
        lua_pushnil(L);
        return false;
    }
    lua_getfield(L, table, key);
    return lua_type(L, -1) == LUA_TTABLE;
}

api::StencilFaceDescription ReadFace(lua_State* L, int table)
{
    api::StencilFaceDescription face;
    face.failOp = static_cast<api::StencilOp>(EnumField(L, table, "fail_op", 8, api::StencilOpKeep));
    face.depthFailOp = static_cast<api::StencilOp>(EnumField(L, table, "depth_fail", 8, api::StencilOpKeep));
    face.depthPassOp = static_cast<api::StencilOp>(EnumField(L, table, "depth_pass", 8, api::StencilOpKeep));
    face.func = static_cast<api::ComparisionFunc>(EnumField(L, table, "func", 8, api::ComparisionAlways));
    return face;
}

api::SamplerStateDescription ReadSamplerState(lua_State* L, int table)
{
    api::SamplerStateDescription d;
    d.minFilter = static_cast<api::TextureFilter>(EnumField(L, table, "min_filter", 6, 0));
    d.magFilter = static_cast<api::TextureFilter>(EnumField(L, table, "mag_filter", 6, 0));
    lua::StackGuard guard(L);
    if (PushSubTable(L, table, "wrap")) {
        const int wrap = lua_gettop(L);
        d.wrapU = static_cast<api::TextureWrapMode>(EnumAt(L, wrap, 1, 3, 1));
        d.wrapV = static_cast<api::TextureWrapMode>(EnumAt(L, wrap, 2, 3, 1));
        d.wrapW = static_cast<api::TextureWrapMode>(EnumAt(L, wrap, 3, 3, 1));
    }
    d.lodBias = FloatField(L, table, "lod_bias", 0.0f);
    d.minLod = FloatField(L, table, "min_lod", 0.0f);
    d.maxLod = FloatField(L, table, "max_lod", FLT_MAX);
    const auto anisotropy = lua::GetIntegerField(L, table, "anisotropy");
    d.anisotropy = anisotropy && *anisotropy >= 1 && *anisotropy <= 16 ? static_cast<std::uint32_t>(*anisotropy) : 1;
    return d;
}

api::BlendStateDescription ReadBlendState(lua_State* L, int table)
{
    api::BlendStateDescription d;
    lua::StackGuard guard(L);
    PushSubTable(L, table, "color");
    const int color = lua_gettop(L);
    d.colorSource = static_cast<api::BlendFunc>(EnumField(L, color, "source", 10, api::BlendFuncOne));
    d.colorDest = static_cast<api::BlendFunc>(EnumField(L, color, "dest", 10, api::BlendFuncZero));
    d.colorOp = static_cast<api::BlendOp>(EnumField(L, color, "op", 3, api::BlendOpAdd));
    if (lua_type(L, table) == LUA_TTABLE) {
        lua_getfield(L, table, "alpha");
    } else {
        lua_pushnil(L);
    }
    const int alpha = lua_gettop(L);
    if (lua_isnil(L, alpha)) {
        d.alphaSource = d.colorSource;
        d.alphaDest = d.colorDest;
        d.alphaOp = d.colorOp;
    } else {
        d.alphaSource = static_cast<api::BlendFunc>(EnumField(L, alpha, "source", 10, api::BlendFuncOne));
        d.alphaDest = static_cast<api::BlendFunc>(EnumField(L, alpha, "dest", 10, api::BlendFuncZero));
        d.alphaOp = static_cast<api::BlendOp>(EnumField(L, alpha, "op", 3, api::BlendOpAdd));
    }
    d.colorMask = EnumField(L, table, "color_mask", 16, api::ColorMaskAll);
    d.enabled = BoolField(L, table, "enabled", false);
    return d;
}

api::DepthStencilStateDescription ReadDepthStencilState(lua_State* L, int table)
{
    api::DepthStencilStateDescription d;
    lua::StackGuard guard(L);
    PushSubTable(L, table, "stencil");
    const int stencil = lua_gettop(L);
    if (PushSubTable(L, stencil, "front_and_back")) {
        d.frontFace = ReadFace(L, lua_gettop(L));
        d.backFace = d.frontFace;
    } else {
        const bool hasFront = PushSubTable(L, stencil, "front_face");
        if (hasFront)
            d.frontFace = ReadFace(L, lua_gettop(L));
        if (PushSubTable(L, stencil, "back_face"))
            d.backFace = ReadFace(L, lua_gettop(L));
        else
            d.backFace = d.frontFace;
    }
    const auto readMask = lua::GetIntegerField(L, stencil, "read_mask");
    const auto writeMask = lua::GetIntegerField(L, stencil, "write_mask");
    d.readMask = static_cast<std::uint8_t>(readMask ? *readMask : 255);
    d.writeMask = static_cast<std::uint8_t>(writeMask ? *writeMask : 255);
    d.stencilEnabled = BoolField(L, stencil, "enabled", false);
    PushSubTable(L, table, "depth");
    const int depth = lua_gettop(L);
    d.depthFunc = static_cast<api::ComparisionFunc>(EnumField(L, depth, "func", 8, api::ComparisionLess));
    d.depthWriteEnabled = BoolField(L, depth, "write_enabled", true);
    d.depthEnabled = BoolField(L, depth, "enabled", false);
    return d;
}

api::RasterizerStateDescription ReadRasterizerState(lua_State* L, int table)
{
    api::RasterizerStateDescription d;
    d.fillMode = static_cast<api::FillMode>(EnumField(L, table, "fill_mode", 3, api::FillModeSolid));
    d.cullMode = static_cast<api::CullMode>(EnumField(L, table, "cull_mode", 3, api::CullModeNone));
    const auto bias = lua::GetIntegerField(L, table, "depth_bias");
    d.depthBias = bias && *bias >= INT32_MIN && *bias <= INT32_MAX ? static_cast<std::int32_t>(*bias) : 0;
    d.slopeScale = FloatField(L, table, "slope_scale", 0.0f);
    d.flags = 0;
    if (BoolField(L, table, "front_ccw", true))
        d.flags |= api::RasterizerFrontCounterClockwise;
    if (BoolField(L, table, "depth_clip", true))
        d.flags |= api::RasterizerDepthClip;
    if (BoolField(L, table, "multisampling", true))
        d.flags |= api::RasterizerMultisampling;
    if (BoolField(L, table, "scissors", false))
        d.flags |= api::RasterizerScissors;
    return d;
}

InputLayout ReadInputLayout(lua_State* L, int table)
{
    InputLayout layout;
    if (lua_type(L, table) != LUA_TTABLE)
        return layout;
    lua::StackGuard guard(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        const int entry = lua_gettop(L);
        InputLayoutElement element;
        element.name = lua::GetStringAt(L, entry, 1).value_or("");
        const auto index = lua::GetIntegerAt(L, entry, 2);
        element.index = index && *index >= 0 && *index <= 0xFFFF ? static_cast<std::uint32_t>(*index) : 0;
        element.normalized = lua::GetBoolAt(L, entry, 3).value_or(false) ? 1 : 0;
        layout.push_back(std::move(element));
        lua_pop(L, 1);
    }
    return layout;
}

ConstantBufferLayout ReadConstantsLayout(lua_State* L, int table)
{
    ConstantBufferLayout layout;
    layout.name = lua::GetStringField(L, table, "name").value_or("unknown");
    const auto bindPoints = lua::GetIntegerField(L, table, "bind_points");
    layout.bindPointMask = bindPoints && *bindPoints >= 0 && *bindPoints <= 3 ? static_cast<std::uint32_t>(*bindPoints) : 1;
    if (lua_type(L, table) != LUA_TTABLE)
        return layout;
    const lua_Integer length = luaL_len(L, table);
    lua::StackGuard guard(L);
    for (lua_Integer i = 1; i <= length; ++i) {
        lua_geti(L, table, i);
        const int entry = lua_gettop(L);
        ConstantBufferLayoutElement element;
        element.name = lua::GetStringAt(L, entry, 1).value_or("");
        element.type = EnumAt(L, entry, 2, ConstantTypeCount, 0);
        const auto count = lua::GetIntegerAt(L, entry, 3);
        // An array longer than any constant buffer could hold is refused as 1.
        element.count = count && *count >= 0 && *count <= 4096 ? static_cast<std::uint32_t>(*count) : 1;
        layout.elements.push_back(std::move(element));
        lua_pop(L, 1);
    }
    return layout;
}

std::string ArgumentString(lua_State* L, int index)
{
    return lua::ToDisplayString(L, index);
}

unsigned CheckSlot(lua_State* L, int index)
{
    const lua_Integer slot = luaL_checkinteger(L, index);
    if (slot < 0 || slot > kMaxSlot)
        lua::RaiseError(L, "slot " + std::to_string(slot) + " is out of range");
    return static_cast<unsigned>(slot);
}

ShaderType CheckShaderType(lua_State* L, int index)
{
    const lua_Integer type = luaL_checkinteger(L, index);
    if (type != ShaderTypeVertex && type != ShaderTypeFragment)
        lua::RaiseError(L, "unknown shader type " + std::to_string(type));
    return static_cast<ShaderType>(type);
}

const api::EffectDefinitions& DefinitionsArgument(lua_State* L, int index)
{
    static const api::EffectDefinitions none;
    if (lua_isnoneornil(L, index))
        return none;
    return *lua::CheckObject<api::EffectDefinitions>(L, index, kDefinitionsType);
}

std::string StringArgument(lua_State* L, int index)
{
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    return std::string(text, length);
}

} // namespace

// One effect load: the effect filled, the passes made but not yet handed to a technique, and
// the generation that the script's objects of this load carry.
struct EffectLoader::Session {
    EffectProxy* effect = nullptr;
    bool reload = false;
    LoaderState state;
    std::vector<std::unique_ptr<EffectPass>> pending;
    std::uint64_t generation = 0;
};

EffectLoader::EffectLoader(api::IDevice* device, IEffectPassFactory* factory, ResourceOpener opener)
    : m_device(device), m_factory(factory), m_lua(std::make_unique<lua::State>()), m_opener(std::move(opener))
{
}

EffectLoader::~EffectLoader() = default;

std::optional<std::string> EffectLoader::ReadWhole(MVDataSource& source, std::uint64_t limit)
{
    constexpr std::uint64_t kBlock = 4096;
    std::string text;
    for (;;) {
        const std::size_t before = text.size();
        text.resize(before + kBlock);
        const std::uint64_t got = source.read(text.data() + before, kBlock);
        text.resize(before + static_cast<std::size_t>(std::min(got, kBlock)));
        if (got == 0)
            return text;
        if (text.size() > limit)
            return std::nullopt;
    }
}

std::optional<std::string> EffectLoader::readFile(const std::string& name) const
{
    if (!m_opener)
        return std::nullopt;
    std::shared_ptr<MVDataSource> source = m_opener(name);
    if (!source)
        return std::nullopt;
    return ReadWhole(*source);
}

bool EffectLoader::initializeRuntime()
{
    lua_State* L = m_lua->get();
    lua::StackGuard guard(L);
    m_lua->openLibraries(lua::State::Base | lua::State::Debug | lua::State::Table | lua::State::String);
    m_lua->setGlobalFunction("warning", [](lua_State* S) {
        GetLogger()->trace("{}", ArgumentString(S, 1));
        return 0;
    });
    m_lua->setGlobalFunction("error_log", [](lua_State* S) {
        GetLogger()->error("{}", ArgumentString(S, 1));
        return 0;
    });
    bindEffectPass();
    bindEffectTechnique();
    bindInputLayout();
    bindConstantsLayout();
    bindDefinitions();
    bindSamplerState();
    bindBlendState();
    bindDepthStencilState();
    bindRasterizerState();

    const std::optional<std::string> text = readFile(RuntimeFile);
    if (!text || text->empty()) {
        GetLogger()->error("Failed to load the effect runtime: file not found");
        return false;
    }
    std::string error;
    if (!m_lua->loadText(*text, std::string("=") + RuntimeFile, &error) ||
        !m_lua->protectedCall(0, 0, 0, &error)) {
        GetLogger()->error("Failed to load the effect runtime: {}", error);
        return false;
    }
    return true;
}

void EffectLoader::bindEffectPass()
{
    lua_State* L = m_lua->get();
    lua::RegisterType(L, kPassType);
    // Every method first checks that the pass belongs to the load under way: a script may keep
    // a pass in a global, and the effect it came from may be gone by the next load.
    auto method = [this](const char* name, std::function<int(lua_State*, EffectPass&)> body) {
        lua::AddMethod(m_lua->get(), kPassType, name, [this, body = std::move(body)](lua_State* S) {
            std::uint64_t tag = 0;
            EffectPass* pass = lua::CheckObject<EffectPass>(S, 1, kPassType, &tag);
            if (!m_session || tag != m_session->generation)
                lua::RaiseError(S, "a pass is usable only while its effect loads");
            return body(S, *pass);
        });
    };
    method("setInputLayout", [](lua_State* S, EffectPass& pass) {
        pass.setInputLayout(*lua::CheckObject<InputLayout>(S, 2, kInputLayoutType));
        return 0;
    });
    method("setConstantBufferLayout", [](lua_State* S, EffectPass& pass) {
        const unsigned slot = CheckSlot(S, 2);
        pass.setConstantBufferLayout(slot, *lua::CheckObject<ConstantBufferLayout>(S, 3, kConstantsLayoutType));
        return 0;
    });
    method("setSamplerState", [](lua_State* S, EffectPass& pass) {
        const unsigned slot = CheckSlot(S, 2);
        pass.setSamplerState(slot, lua::CheckObject<api::ISamplerState>(S, 3, kSamplerType));
        return 0;
    });
    method("setDefault", [](lua_State*, EffectPass& pass) {
        pass.setDefault();
        return 0;
    });
    method("setBlendState", [](lua_State* S, EffectPass& pass) {
        pass.setBlendState(lua::CheckObject<api::IBlendState>(S, 2, kBlendType));
        return 0;
    });
    method("setRasterizerState", [](lua_State* S, EffectPass& pass) {
        pass.setRasterizerState(lua::CheckObject<api::IRasterizerState>(S, 2, kRasterizerType));
        return 0;
    });
    method("setDepthStencilState", [](lua_State* S, EffectPass& pass) {
        pass.setDepthStencilState(lua::CheckObject<api::IDepthStencilState>(S, 2, kDepthStencilType));
        return 0;
    });
    method("setPassDefinitions", [](lua_State* S, EffectPass& pass) {
        pass.setPassDefinitions(DefinitionsArgument(S, 2));
        return 0;
    });
    method("getPreferredShaderVersion", [](lua_State* S, EffectPass& pass) {
        const std::vector<std::string>& versions = pass.getPreferredShaderVersion();
        lua_createtable(S, static_cast<int>(versions.size()), 0);
        for (std::size_t i = 0; i < versions.size(); ++i) {
            lua_pushlstring(S, versions[i].data(), versions[i].size());
            lua_rawseti(S, -2, static_cast<lua_Integer>(i + 1));
        }
        return 1;
    });
    method("addShaderFromSource", [](lua_State* S, EffectPass& pass) {
        const std::string name = StringArgument(S, 2);
        const ShaderType type = CheckShaderType(S, 3);
        const api::EffectDefinitions& definitions = DefinitionsArgument(S, 4);
        lua_pushboolean(S, pass.addShaderFromSource(name, type, definitions, StringArgument(S, 5)));
        return 1;
    });
    method("addShaderFromFile", [](lua_State* S, EffectPass& pass) {
        const std::string name = StringArgument(S, 2);
        const ShaderType type = CheckShaderType(S, 3);
        const api::EffectDefinitions& definitions = DefinitionsArgument(S, 4);
        lua_pushboolean(S, pass.addShaderFromFile(name, type, definitions, StringArgument(S, 5)));
        return 1;
    });
    method("getName", [](lua_State* S, EffectPass& pass) {
        lua_pushlstring(S, pass.getName().data(), pass.getName().size());
        return 1;
    });
    method("finalizePass", [](lua_State* S, EffectPass& pass) {
        lua_pushboolean(S, pass.finalizePass());
        return 1;
    });
}

void EffectLoader::bindEffectTechnique()
{
    lua_State* L = m_lua->get();
    lua::RegisterType(L, kTechniqueType);
    auto technique = [this](lua_State* S) {
        std::uint64_t tag = 0;
        EffectTechnique* found = lua::CheckObject<EffectTechnique>(S, 1, kTechniqueType, &tag);
        if (!m_session || tag != m_session->generation)
            lua::RaiseError(S, "a technique is usable only while its effect loads");
        return found;
    };
    lua::AddMethod(L, kTechniqueType, "setDefault", [technique](lua_State* S) {
        technique(S)->setDefault();
        return 0;
    });
    lua::AddMethod(L, kTechniqueType, "addPass", [this, technique](lua_State* S) {
        EffectTechnique* target = technique(S);
        std::uint64_t tag = 0;
        EffectPass* pass = lua::CheckObject<EffectPass>(S, 2, kPassType, &tag);
        if (tag != m_session->generation)
            lua::RaiseError(S, "a pass is usable only while its effect loads");
        auto& pending = m_session->pending;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->get() == pass) {
                std::unique_ptr<EffectPass> owned = std::move(*it);
                pending.erase(it);
                target->addPass(std::move(owned));
                return 0;
            }
        }
        if (target->holds(pass)) {
            target->addPass(std::unique_ptr<EffectPass>(pass)); // keeps its one entry
            return 0;
        }
        lua::RaiseError(S, "pass '" + pass->getName() + "' already belongs to another technique");
    });
}

void EffectLoader::bindInputLayout()
{
    lua_State* L = m_lua->get();
    lua::RegisterType(L, kInputLayoutType);
    m_lua->setGlobalFunction("input_layout", [](lua_State* S) {
        lua::PushOwned(S, kInputLayoutType, ReadInputLayout(S, 1));
        return 1;
    });
}

void EffectLoader::bindConstantsLayout()
{
    lua_State* L = m_lua->get();
    lua::RegisterType(L, kConstantsLayoutType);
    m_lua->setGlobalFunction("constants_layout", [](lua_State* S) {
        lua::PushOwned(S, kConstantsLayoutType, ReadConstantsLayout(S, 1));
        return 1;
    });
}

void EffectLoader::bindDefinitions()
{
    lua_State* L = m_lua->get();
    lua::RegisterType(L, kDefinitionsType);
    lua::AddMethod(L, kDefinitionsType, "add", [](lua_State* S) {
        auto* definitions = lua::CheckObject<api::EffectDefinitions>(S, 1, kDefinitionsType);
        const std::string name = StringArgument(S, 2);
        std::string value = lua_isnoneornil(S, 3) ? std::string() : StringArgument(S, 3);
        definitions->add(name, value);
        lua_settop(S, 1);
        return 1;
    });
    lua_newtable(L);
    lua::PushFunction(L, [](lua_State* S) {
        lua::PushOwned(S, kDefinitionsType, api::EffectDefinitions());
        return 1;
    });
    lua_setfield(L, -2, "new");
    lua_setglobal(L, kDefinitionsType);
}

void EffectLoader::bindSamplerState()
{
    lua::RegisterType(m_lua->get(), kSamplerType);
    m_lua->setGlobalFunction("sampler_state", [this](lua_State* S) {
        lua::PushBorrowed(S, kSamplerType, m_device->getSamplerState(ReadSamplerState(S, 1)));
        return 1;
    });
}

void EffectLoader::bindBlendState()
{
    lua::RegisterType(m_lua->get(), kBlendType);
    m_lua->setGlobalFunction("blend_state", [this](lua_State* S) {
        lua::PushBorrowed(S, kBlendType, m_device->getBlendState(ReadBlendState(S, 1)));
        return 1;
    });
}

void EffectLoader::bindDepthStencilState()
{
    lua::RegisterType(m_lua->get(), kDepthStencilType);
    m_lua->setGlobalFunction("depth_stencil_state", [this](lua_State* S) {
        lua::PushBorrowed(S, kDepthStencilType, m_device->getDepthStencilState(ReadDepthStencilState(S, 1)));
        return 1;
    });
}

void EffectLoader::bindRasterizerState()
{
    lua::RegisterType(m_lua->get(), kRasterizerType);
    m_lua->setGlobalFunction("rasterizer_state", [this](lua_State* S) {
        lua::PushBorrowed(S, kRasterizerType, m_device->getRasterizerState(ReadRasterizerState(S, 1)));
        return 1;
    });
}

void EffectLoader::bindFactories(Session& session)
{
    lua_State* L = m_lua->get();
    lua::StackGuard guard(L);
    if (lua_getglobal(L, "factories") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "factories");
    }
    const std::uint64_t generation = session.generation;
    // Both functions check the generation too: a script may keep them past the load.
    lua::PushFunction(L, [this, generation](lua_State* S) {
        if (!m_session || m_session->generation != generation)
            lua::RaiseError(S, "techniques can be created only while an effect loads");
        const std::string name = StringArgument(S, 1);
        Session& current = *m_session;
        EffectTechnique* technique = nullptr;
        if (current.reload)
            technique = current.effect->getEffectTechnique(name);
        if (!technique)
            technique = current.effect->addNewTechnique(name);
        current.state.technique = technique;
        lua::PushBorrowed(S, kTechniqueType, technique, generation);
        return 1;
    });
    lua_setfield(L, -2, "create_technique");
    lua::PushFunction(L, [this, generation](lua_State* S) {
        if (!m_session || m_session->generation != generation)
            lua::RaiseError(S, "passes can be created only while an effect loads");
        const std::string name = StringArgument(S, 1);
        Session& current = *m_session;
        if (current.reload && current.state.technique) {
            if (EffectPass* reused = current.state.technique->getEffectPass(name)) {
                reused->resetPass(current.effect->getDefinitions());
                lua::PushBorrowed(S, kPassType, reused, generation);
                return 1;
            }
        }
        std::unique_ptr<EffectPass> pass = m_factory->createEffectPass(name, current.effect->getDefinitions());
        if (!pass)
            lua::RaiseError(S, "the device made no pass '" + name + "'");
        EffectPass* raw = pass.get();
        current.pending.push_back(std::move(pass));
        lua::PushBorrowed(S, kPassType, raw, generation);
        return 1;
    });
    lua_setfield(L, -2, "create_pass");
}

void EffectLoader::disarmFactories()
{
    lua_State* L = m_lua->get();
    lua::StackGuard guard(L);
    if (lua_getglobal(L, "factories") != LUA_TTABLE)
        return;
    lua::PushFunction(L, [](lua_State* S) -> int {
        lua::RaiseError(S, "techniques can be created only while an effect loads");
    });
    lua_setfield(L, -2, "create_technique");
    lua::PushFunction(L, [](lua_State* S) -> int {
        lua::RaiseError(S, "passes can be created only while an effect loads");
    });
    lua_setfield(L, -2, "create_pass");
}

bool EffectLoader::runEffect(Session& session, const std::string& text)
{
    lua_State* L = m_lua->get();
    lua::StackGuard guard(L);
    session.generation = ++m_generation;

    // The message handler: the runtime's, when it loaded.
    int handler = 0;
    if (lua_getglobal(L, "error_handler") == LUA_TFUNCTION) {
        handler = lua_gettop(L);
    } else {
        lua_pop(L, 1);
    }

    const std::string& name = session.effect->getName();
    std::string error;
    if (!m_lua->loadText(text, "=" + name, &error)) {
        GetLogger()->error("{}", error);
        GetLogger()->critical("Failed to load effect: {}", error);
        return false;
    }
    // Each file gets globals of its own that read through to the shared ones, so one file's
    // leftovers never reach the next.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushglobaltable(L);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);

    bindFactories(session);
    m_session = &session;
    const bool ran = m_lua->protectedCall(0, 0, handler, &error);
    m_session = nullptr;
    disarmFactories();
    // Passes the script made but never gave to a technique belong to nobody.
    session.pending.clear();
    if (!ran) {
        if (!handler)
            GetLogger()->error("{}", error);
        // The runtime's handler logs the messages and leaves nothing: name the effect then.
        const bool text = lua_type(L, -1) == LUA_TSTRING;
        GetLogger()->critical("Failed to load effect: {}", text ? error : name);
    }
    return ran;
}

std::unique_ptr<EffectProxy> EffectLoader::createEffect(const std::string& name,
                                                        const api::EffectDefinitions& definitions)
{
    const std::optional<std::string> text = readFile(name);
    if (!text) {
        GetLogger()->critical("Failed to load effect '{}': resource not found", name);
        return nullptr;
    }
    auto effect = std::make_unique<EffectProxy>(name, definitions);
    if (!m_runtimeReady)
        m_runtimeReady = initializeRuntime();
    Session session;
    session.effect = effect.get();
    if (!runEffect(session, *text))
        return nullptr;
    return effect;
}

bool EffectLoader::reloadEffect(EffectProxy* effect)
{
    if (!effect)
        return false;
    const std::optional<std::string> text = readFile(effect->getName());
    if (!text) {
        GetLogger()->critical("Failed to load effect '{}': resource not found", effect->getName());
        return false;
    }
    if (!m_runtimeReady)
        m_runtimeReady = initializeRuntime();
    Session session;
    session.effect = effect;
    session.reload = true;
    return runEffect(session, *text);
}

void EffectLoader::performStrictChecks(bool enabled)
{
    lua_pushboolean(m_lua->get(), enabled ? 1 : 0);
    lua_setglobal(m_lua->get(), "strict_checks");
}

} // namespace F2::renderer::shared

-- The effect description language. Effect files call technique(name) { pass(name) { ... }, ... };
-- the loader supplies the objects (factories, *_state, input_layout, constants_layout).

strict_checks = true

factories = {
    create_technique = function(name) error({ "No effect is being loaded" }) end,
    create_pass = function(name) error({ "No effect is being loaded" }) end,
}

local current_technique = ""

function error_handler(err)
    if type(err) == "table" then
        for _, message in ipairs(err) do
            error_log(tostring(message))
        end
    else
        error_log(tostring(err))
    end
end

local function raise(message)
    error({ message }, 0)
end

local function caller_position(level)
    local info = debug.getinfo(level + 1, "Sl")
    if info == nil then
        return "?", 0
    end
    return info.short_src, info.currentline or 0
end

local function sorted_names(t, quoted)
    local names = {}
    for name in pairs(t) do
        names[#names + 1] = tostring(name)
    end
    table.sort(names)
    if quoted then
        for i, name in ipairs(names) do
            names[i] = "'" .. name .. "'"
        end
    end
    return table.concat(names, ", ")
end

-- A constant table that refuses names it does not hold.
local function constants(values)
    return setmetatable(values, {
        __index = function(t, name)
            local source, line = caller_position(2)
            raise(string.format("%s:%d: Constant '%s' is undefined. Possible values are: %s",
                source, line, tostring(name), sorted_names(values, true)))
        end,
    })
end

constant_types = constants({
    int = 0, ivec2 = 1, ivec3 = 2, ivec4 = 3, float = 4, vec2 = 5, vec3 = 6, vec4 = 7,
    mat2 = 8, mat23 = 9, mat24 = 10, mat3 = 11, mat32 = 12, mat34 = 13, mat4 = 14,
    mat42 = 15, mat43 = 16, sampler = 17,
})
filter = constants({
    nearest = 0, linear = 1, nearest_mipmap_nearest = 2, nearest_mipmap_linear = 3,
    linear_mipmap_nearest = 4, linear_mipmap_linear = 5,
})
wrap = constants({ clamp = 0, normal_repeat = 1, mirrored_repeat = 2 })
blend_func = constants({
    zero = 0, one = 1, src_color = 2, one_minus_src_color = 3, dst_color = 4,
    one_minus_dst_color = 5, src_alpha = 6, one_minus_src_alpha = 7, dst_alpha = 8,
    one_minus_dst_alpha = 9,
})
blend_op = constants({ add = 0, subtract = 1, rev_subtract = 2 })
color_mask = constants({ red = 1, green = 2, blue = 4, alpha = 8, all = 15 })
comparision_func = constants({
    never = 0, less = 1, equal = 2, less_equal = 3, greater = 4, not_equal = 5,
    greater_equal = 6, always = 7,
})
stencil_op = constants({
    keep = 0, zero = 1, replace = 2, incr = 3, incr_wrap = 4, decr = 5, decr_wrap = 6, invert = 7,
})
fill_mode = constants({ point = 0, wireframe = 1, solid = 2 })
cull_mode = constants({ none = 0, front = 1, back = 2 })
shader_type = constants({ vertex = 0, fragment = 1 })
bind_point = constants({ vertex = 1, fragment = 2 })

function definitions(list)
    local result = EffectDefinitions.new()
    for _, entry in ipairs(list or {}) do
        if type(entry) == "table" then
            local value = entry[2]
            result:add(tostring(entry[1]), value ~= nil and tostring(value) or "")
        else
            result:add(tostring(entry), "")
        end
    end
    return result
end

local function shader_function(kind)
    return function(name)
        return function(block)
            block.name = name
            block.type = kind
            return block
        end
    end
end

vertex_shader = shader_function(shader_type.vertex)
fragment_shader = shader_function(shader_type.fragment)

function source(version)
    return function(code)
        return { version = version, source = code, is_source_block = true }
    end
end

function file(version)
    return function(path)
        return { version = version, path = path, is_source_block = true }
    end
end

local pass_keys = {
    input_layout = function(pass, value)
        pass:setInputLayout(input_layout(value))
    end,
    constant_layouts = function(pass, value)
        for k, entry in ipairs(value) do
            pass:setConstantBufferLayout(k - 1, constants_layout(entry))
        end
    end,
    samplers = function(pass, value)
        for k, entry in ipairs(value) do
            pass:setSamplerState(k - 1, entry)
        end
    end,
    default = function(pass, value)
        if value == true then
            pass:setDefault()
        end
    end,
    blend_state = function(pass, value)
        pass:setBlendState(value)
    end,
    rasterizer_state = function(pass, value)
        pass:setRasterizerState(value)
    end,
    depth_stencil_state = function(pass, value)
        pass:setDepthStencilState(value)
    end,
    definitions = function(pass, value)
        pass:setPassDefinitions(definitions(value))
    end,
    shaders = true,
}

local function shader_kind(block)
    if block.type == shader_type.vertex then
        return "Vertex"
    end
    return "Fragment"
end

local function check_shader_block(block)
    if not strict_checks then
        return
    end
    for key, value in pairs(block) do
        local valid
        if type(key) == "number" then
            valid = type(value) == "table" and value.is_source_block == true
        else
            valid = (key == "definitions" and type(value) == "table") or key == "name" or key == "type"
        end
        if not valid then
            local source, line = caller_position(4)
            raise(string.format("%s:%d: Invalid parameter '%s' of type %s. Possible values are: " ..
                "definitions = {}, or list of source 'version' 'code' / file 'version' 'path'",
                source, line, tostring(key), type(value)))
        end
    end
end

local function compile_shaders(pass, pass_name, shaders)
    local versions = pass:getPreferredShaderVersion()
    for _, block in ipairs(shaders) do
        if type(block) ~= "table" then
            raise(string.format("Invalid shader block in pass '%s/%s'", current_technique, pass_name))
        end
        check_shader_block(block)
        local kind = shader_kind(block)
        local shader_name = tostring(block.name)
        local chosen = nil
        for _, version in ipairs(versions) do
            for _, variant in ipairs(block) do
                if variant.version == version then
                    chosen = variant
                    break
                end
            end
            if chosen ~= nil then
                break
            end
        end
        if chosen == nil then
            raise(string.format("%s shader '%s/%s/%s' has no supported source versions. Possible versions are: %s",
                kind, current_technique, pass_name, shader_name, table.concat(versions, ", ")))
        end
        local shader_definitions = definitions(block.definitions or {})
        local ok
        if chosen.source ~= nil then
            ok = pass:addShaderFromSource(shader_name, block.type, shader_definitions, chosen.source)
        elseif chosen.path ~= nil then
            ok = pass:addShaderFromFile(shader_name, block.type, shader_definitions, chosen.path)
        else
            raise(string.format("%s shader '%s/%s/%s' has no source location defined.",
                kind, current_technique, pass_name, shader_name))
        end
        if not ok then
            raise(string.format("%s shader '%s/%s/%s' compilation failed.",
                kind, current_technique, pass_name, shader_name))
        end
    end
end

function technique(name)
    current_technique = name
    local object = factories.create_technique(name)
    return function(description)
        if type(description) ~= "table" then
            raise(string.format("Invalid parameters type for a techinque '%s': a table is expected", name))
        end
        if strict_checks then
            for key in pairs(description) do
                if type(key) ~= "number" and key ~= "default" then
                    warning(string.format("Unknown parameter '%s' for technique '%s', technique supports only " ..
                        "'default' parameter and a list of passes", tostring(key), name))
                end
            end
        end
        if description.default == true then
            object:setDefault()
        end
        for _, pass in ipairs(description) do
            object:addPass(pass)
        end
        return object
    end
end

function pass(name)
    local object = factories.create_pass(name)
    return function(description)
        if type(description) ~= "table" then
            raise(string.format("Invalid parameters type for a pass '%s': a table is expected", name))
        end
        if strict_checks then
            local unknown = false
            for key in pairs(description) do
                if type(key) == "number" or pass_keys[key] == nil then
                    warning(string.format("Unknown parameter '%s' for pass '%s'", tostring(key), name))
                    unknown = true
                end
            end
            if unknown then
                warning("Passes support the following properties: " .. sorted_names(pass_keys, true))
            end
        end
        for key, value in pairs(description) do
            local handler = type(key) ~= "number" and pass_keys[key] or nil
            if key ~= "shaders" and type(handler) == "function" then
                handler(object, value)
            end
        end
        if description.shaders == nil then
            raise("'shaders' block is missing from the pass definitions")
        end
        compile_shaders(object, name, description.shaders)
        if not object:finalizePass() then
            raise(string.format("Failed to finalize pass '%s/%s'", current_technique, name))
        end
        return object
    end
end

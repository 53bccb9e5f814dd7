-- The canvas's effects. Every pass reads the "resolution" block as constant buffer 0.

local function variants(name, extra)
    local block = {
        file "glsl110" ("shaders/glsl110/" .. name),
        file "glsl140" ("shaders/glsl140/" .. name),
        file "metal11" ("shaders/metal11/" .. name),
    }
    for key, value in pairs(extra or {}) do
        block[key] = value
    end
    return block
end

local function vertex(name, defs)
    return vertex_shader(name)(variants(name, defs and { definitions = defs } or nil))
end

local function fragment(name)
    return fragment_shader(name)(variants(name))
end

local default_layout = {
    { "a_position", 0 },
    { "a_color", 1, true },
    { "a_texCoord", 2, true },
}

local resolution = {
    name = "resolution",
    { "resolution", constant_types.vec4 },
}

local texture = {
    name = "texture",
    bind_points = bind_point.fragment,
    { "s_texture", constant_types.sampler },
}

local linear_clamp = sampler_state {
    min_filter = filter.linear,
    mag_filter = filter.linear,
    wrap = { wrap.clamp, wrap.clamp, wrap.clamp },
}

local raster = rasterizer_state {
    multisampling = true,
    scissors = true,
    depth_clip = true,
}

local alpha_blend = blend_state {
    color = { source = blend_func.src_alpha, dest = blend_func.one_minus_src_alpha, op = blend_op.add },
    alpha = { source = blend_func.one, dest = blend_func.one_minus_src_alpha, op = blend_op.add },
    enabled = true,
}

local premultiplied_blend = blend_state {
    color = { source = blend_func.one, dest = blend_func.one_minus_src_alpha, op = blend_op.add },
    enabled = true,
}

local function sprite(name, shader, blend)
    return pass(name) {
        input_layout = default_layout,
        constant_layouts = { resolution, texture },
        samplers = { linear_clamp },
        rasterizer_state = raster,
        blend_state = blend or alpha_blend,
        shaders = { vertex("default.vshader"), fragment(shader) },
    }
end

technique "sprites" {
    sprite("additive", "color_add.fshader"),
    sprite("multiplicative", "color_mul.fshader"),
    sprite("multiplicative_premultiplied", "color_mul.fshader", premultiplied_blend),
    sprite("blend", "color_blend.fshader"),
    -- Every version has its own text shader: glyph images hold coverage in one channel.
    sprite("text", "text.fshader"),
    sprite("color_mask", "vertex_color_only.fshader"),
    sprite("masked_blend", "color_mul.fshader", blend_state {
        color = { source = blend_func.zero, dest = blend_func.src_alpha },
        alpha = { source = blend_func.zero, dest = blend_func.src_alpha },
        enabled = true,
    }),
    sprite("mul_alpha", "mul_alpha.fshader", blend_state {
        color = { source = blend_func.zero, dest = blend_func.one },
        alpha = { source = blend_func.zero, dest = blend_func.src_alpha },
        enabled = true,
    }),
    sprite("inv_mul_alpha", "mul_alpha.fshader", blend_state {
        color = { source = blend_func.zero, dest = blend_func.one },
        alpha = { source = blend_func.zero, dest = blend_func.one_minus_src_alpha },
        enabled = true,
    }),
}

technique "color" {
    pass "fill" {
        input_layout = default_layout,
        constant_layouts = { resolution },
        rasterizer_state = raster,
        shaders = { vertex("default.vshader"), fragment("color_only.fshader") },
    },
}

technique "dual_texturing" {
    pass "mask" {
        input_layout = {
            { "a_position", 0 },
            { "a_color", 1, true },
            { "a_texCoord0", 2, true },
            { "a_texCoord1", 3, true },
        },
        constant_layouts = {
            resolution,
            {
                name = "texture_multi",
                bind_points = bind_point.fragment,
                { "s_texture0", constant_types.sampler },
                { "s_texture1", constant_types.sampler },
            },
        },
        samplers = { linear_clamp, linear_clamp },
        rasterizer_state = raster,
        blend_state = alpha_blend,
        shaders = { vertex("default.vshader", { "DUAL_TEXTURING" }), fragment("dual_texturing_mask.fshader") },
    },
}

technique "tiled" {
    pass "uvclip" {
        input_layout = {
            { "a_position", 0 },
            { "a_limits", 1, true },
            { "a_texCoord", 2, true },
        },
        constant_layouts = { resolution, texture },
        samplers = { linear_clamp },
        rasterizer_state = raster,
        blend_state = premultiplied_blend,
        shaders = { vertex("uvclip.vshader"), fragment("uvclip.fshader") },
    },
}

technique "path" {
    pass "fill" {
        input_layout = {
            { "a_position", 0 },
            { "a_color", 1, true },
        },
        constant_layouts = { resolution },
        rasterizer_state = raster,
        blend_state = alpha_blend,
        shaders = { vertex("path_fill.vshader"), fragment("path_fill.fshader") },
    },
    pass "stroke" {
        input_layout = default_layout,
        constant_layouts = { resolution },
        rasterizer_state = raster,
        blend_state = alpha_blend,
        shaders = { vertex("path_stroke.vshader"), fragment("path_stroke.fshader") },
    },
}

local gauss_filter = {
    name = "gauss_filter",
    bind_points = bind_point.vertex + bind_point.fragment,
    { "stepSize", constant_types.vec4 },
    { "weight", constant_types.vec4 },
    { "renderTargetBounds", constant_types.vec4 },
}

local function gauss(name, lookups, horizontal)
    return pass(name) {
        input_layout = default_layout,
        constant_layouts = { resolution, texture, gauss_filter },
        samplers = { linear_clamp },
        rasterizer_state = raster,
        blend_state = premultiplied_blend,
        definitions = { { "LOOKUPS", lookups } },
        shaders = {
            vertex("blur.vshader", horizontal and { "HORIZONTAL_PASS" } or nil),
            fragment("blur.fshader"),
        },
    }
end

technique "gauss" {
    gauss("horizontal.3", "3", true),
    gauss("horizontal.5", "5", true),
    gauss("horizontal.7", "7", true),
    gauss("vertical.3", "3", false),
    gauss("vertical.5", "5", false),
    gauss("vertical.7", "7", false),
    gauss("final", "1", false),
}

technique "video" {
    pass "yuv" {
        input_layout = default_layout,
        constant_layouts = {
            resolution,
            {
                name = "texture_multi",
                bind_points = bind_point.fragment,
                { "s_textureY", constant_types.sampler },
                { "s_textureU", constant_types.sampler },
                { "s_textureV", constant_types.sampler },
            },
        },
        samplers = { linear_clamp, linear_clamp, linear_clamp },
        rasterizer_state = raster,
        blend_state = alpha_blend,
        shaders = { vertex("default.vshader"), fragment("yuv.fshader") },
    },
}

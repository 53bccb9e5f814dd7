-- Effects of single elements: the QR-code image and the colour picker's palette.

local function variants(name)
    return {
        file "glsl110" ("shaders/glsl110/" .. name),
        file "glsl140" ("shaders/glsl140/" .. name),
        file "metal11" ("shaders/metal11/" .. name),
    }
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

technique "ui" {
    pass "qr" {
        input_layout = default_layout,
        constant_layouts = {
            resolution,
            {
                name = "texture",
                bind_points = bind_point.fragment,
                { "s_texture", constant_types.sampler },
            },
        },
        samplers = {
            sampler_state {
                min_filter = filter.nearest,
                mag_filter = filter.nearest,
                wrap = { wrap.clamp, wrap.clamp, wrap.clamp },
            },
        },
        rasterizer_state = raster,
        blend_state = alpha_blend,
        shaders = {
            vertex_shader "default.vshader" (variants("default.vshader")),
            fragment_shader "qr.fshader" (variants("qr.fshader")),
        },
    },
    pass "hsv_palette" {
        input_layout = default_layout,
        constant_layouts = { resolution },
        rasterizer_state = raster,
        blend_state = alpha_blend,
        shaders = {
            vertex_shader "default.vshader" (variants("default.vshader")),
            fragment_shader "hsv_palette.fshader" (variants("hsv_palette.fshader")),
        },
    },
}

#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "f2/core/Color.h"
#include "mv/utils/MVGeometry.h"

namespace F2::core::css {
class CSSFunction;
}

namespace F2::renderer {
class Canvas;
}

// How the canvas strokes and fills: pens, brushes and gradients. All are plain values; colour
// sources are borrowed and must outlive every use of the pen or brush that points to them.
namespace F2::renderer::canvas {

enum class PenStyle : std::uint32_t { None = 0, Solid, Dash, Dot, DashDot, Custom, Source };
enum class CapStyle : std::uint32_t { Flat = 0, Square, Round };
enum class JoinStyle : std::uint32_t { Miter = 0, Bevel, Round };

// The dash pattern a style starts with, in stroke widths (on, off, ...); empty for the
// styles that have none.
const std::vector<float>& defaultDashPattern(PenStyle style);

class Pen;

// Per-vertex colours of a stroke.
class IPenColorSource {
public:
    virtual ~IPenColorSource() = default;
    // opacity as the state stores it (not clamped); progress = vertex ordinal / vertex count;
    // side is the signed across-stroke value, extent the last vertex's absolute one.
    virtual Color getColor(const Pen& pen, float opacity, float progress, const vec2_t<float>& position, float side,
                           float extent) const = 0;
};

class Pen {
public:
    Pen() : Pen(PenStyle::Solid) {}
    // White, width 1, cap Flat, join Bevel. The style's dash pattern is not filled in.
    explicit Pen(PenStyle style);
    // Style Source with a source, Solid without.
    explicit Pen(const IPenColorSource* source);
    // Styles None to DashDot take their default dash pattern.
    Pen(Color color, float width, PenStyle style, CapStyle cap, JoinStyle join);

    // Style Custom with two or more entries, else Solid.
    void setDashPattern(const std::vector<float>& pattern);
    void setDashPattern(std::vector<float>&& pattern);
    void setDashPattern(std::initializer_list<float> pattern);
    void setColorSource(const IPenColorSource* source);

    // A colour, a number or a pixel distance, or pen([colour], [width]). Empty for anything
    // else, with an error logged for the forms the value parser read. length 0: up to NUL.
    static std::optional<Pen> FromCSSString(const char* text, unsigned long length);
    static std::optional<Pen> FromCSSString(const std::string& text);

    friend bool operator==(const Pen&, const Pen&) = default;

    Color color{255, 255, 255, 255};
    std::vector<float> dashPattern;
    float dashOffset = 0.0f;
    float miterLimit = 10.0f;
    float width = 1.0f;
    PenStyle style = PenStyle::Solid;
    CapStyle capStyle = CapStyle::Flat;
    JoinStyle joinStyle = JoinStyle::Bevel;
    const IPenColorSource* colorSource = nullptr;
    bool adaptiveDash = false;

private:
    void styleFromPattern();
};

// The corners of a rectangle, counter-clockwise from the top-left (y down).
enum class BrushEdge : std::uint32_t { TopLeft = 0, BottomLeft, BottomRight, TopRight };

class Brush;
class Gradient;

class IBrushColorSource {
public:
    virtual ~IBrushColorSource() = default;
    // opacity as the state stores it; the implementation applies it.
    virtual Color getColor(const Brush& brush, float opacity, const rect_t<float>& rect, const vec2_t<float>& point,
                           unsigned long vertexIndex, unsigned long vertexCount) const = 0;
};

// A rectangle with a colour at each corner, in row order: top-left, top-right, bottom-left,
// bottom-right.
class BoxGradient {
public:
    BoxGradient() = default;
    explicit BoxGradient(const rect_t<float>& rect) : rect(rect) {}
    void setColors(Color c0, Color c1, Color c2, Color c3);
    // Bilinear in the box; points outside extrapolate and saturate. Includes the opacity.
    Color getColor(const Canvas* canvas, const vec2_t<float>& point) const;

    friend bool operator==(const BoxGradient&, const BoxGradient&) = default;

    rect_t<float> rect;
    Color colors[4];
};

class Gradient {
public:
    struct LinearGeometry {
        vec2_t<float> start;
        vec2_t<float> end;
        friend bool operator==(const LinearGeometry&, const LinearGeometry&) = default;
    };
    struct RadialGeometry {
        vec2_t<float> centre;
        float radius = 0;
        friend bool operator==(const RadialGeometry&, const RadialGeometry&) = default;
    };
    struct ConicalGeometry {
        vec2_t<float> centre;
        float parameter = 0;
        friend bool operator==(const ConicalGeometry&, const ConicalGeometry&) = default;
    };
    enum class CoordinateMode : std::uint32_t { Absolute = 0, Transformed, Relative };
    enum class Type : std::uint32_t { Linear = 0, Radial, Conical };

    struct GradientStop {
        float position = 0; // NaN: not given (only the CSS reader makes these)
        Color color;
        bool absolute = false; // position in pixels along the line rather than a fraction
        friend bool operator==(const GradientStop& a, const GradientStop& b)
        {
            const bool samePosition = a.position == b.position || (a.position != a.position && b.position != b.position);
            return samePosition && a.color == b.color && a.absolute == b.absolute;
        }
    };

    static Gradient Linear(const vec2_t<float>& start, const vec2_t<float>& end, Color c0 = Color(0, 0, 0, 255),
                           Color c1 = Color(255, 255, 255, 255));
    static Gradient LinearRelative(const vec2_t<float>& start, const vec2_t<float>& end,
                                   Color c0 = Color(0, 0, 0, 255), Color c1 = Color(255, 255, 255, 255));
    static Gradient Radial(const vec2_t<float>& centre, float radius, Color c0 = Color(0, 0, 0, 255),
                           Color c1 = Color(255, 255, 255, 255));
    static Gradient RadialRelative(const vec2_t<float>& centre, float radius, Color c0 = Color(0, 0, 0, 255),
                                   Color c1 = Color(255, 255, 255, 255));
    static Gradient Conical(const vec2_t<float>& centre, float parameter, Color c0 = Color(0, 0, 0, 255),
                            Color c1 = Color(255, 255, 255, 255));
    static Gradient ConicalRelative(const vec2_t<float>& centre, float parameter, Color c0 = Color(0, 0, 0, 255),
                                    Color c1 = Color(255, 255, 255, 255));

    // Ignored outside 0..1; replaces the colour of a stop within FLT_EPSILON, else inserts.
    void setColorAt(float position, Color color);
    void setGradientStops(std::vector<GradientStop> stops) { this->stops = std::move(stops); }
    // Whether per-vertex colours on an axis-aligned rectangle reproduce the gradient exactly.
    bool isBoxGradient() const;
    // Only linear gradients are evaluated; the others give transparent black.
    Color getColor(const Canvas* canvas, const rect_t<float>& rect, const vec2_t<float>& point) const;

    // A CSS linear-gradient(...) text; empty for anything else. length 0: up to NUL.
    static std::optional<Gradient> FromCSSGradient(const char* text, unsigned long length);
    static std::optional<Gradient> FromCSSGradient(const std::string& text);
    // The arguments of a CSS function value, whatever its name.
    static std::optional<Gradient> CSSLinearGradient(const core::css::CSSFunction* function);

    friend bool operator==(const Gradient&, const Gradient&) = default;

    std::variant<LinearGeometry, RadialGeometry, ConicalGeometry> geometry;
    CoordinateMode coordinateMode = CoordinateMode::Absolute;
    Type type = Type::Linear;
    std::vector<GradientStop> stops;
};

class Brush {
public:
    enum class BrushType : std::uint32_t { None = 0, Solid, EdgeColors, BoxGradient, Gradient, ColorSource, Effect };

    struct EdgeColors {
        EdgeColors() = default;
        explicit EdgeColors(Color c) : colors{c, c, c, c} {}
        Color colors[4]; // by BrushEdge
        friend bool operator==(const EdgeColors&, const EdgeColors&) = default;
    };
    struct Effect {
        Color color;
        std::uint8_t effectPass = 255;
        friend bool operator==(const Effect&, const Effect&) = default;
    };

    Brush() = default;
    explicit Brush(Color color) { setColor(color); }
    explicit Brush(const canvas::Gradient& gradient) { setGradient(gradient); }
    explicit Brush(const canvas::BoxGradient& gradient) { setBoxGradient(gradient); }
    Brush(std::uint8_t effectPass, Color color) : m_type(BrushType::Effect), m_fill(Effect{color, effectPass}) {}
    static Brush solid(Color color) { return Brush(color); }

    void setColor(Color color);
    void setColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { setColor(Color(r, g, b, a)); }
    void setEdgeColor(BrushEdge edge, Color color);
    void setGradient(const canvas::Gradient& gradient);
    void setBoxGradient(const canvas::BoxGradient& gradient);
    void setColorSource(const IBrushColorSource* source);
    const IBrushColorSource* getColorSource() const { return m_colorSource; }

    BrushType getType() const { return m_type; }
    Color getColor() const;
    Color getEdgeColor(BrushEdge edge) const;
    canvas::Gradient* getGradient() { return std::get_if<canvas::Gradient>(&m_fill); }
    const canvas::Gradient* getGradient() const { return std::get_if<canvas::Gradient>(&m_fill); }
    canvas::BoxGradient* getBoxGradient() { return std::get_if<canvas::BoxGradient>(&m_fill); }
    const canvas::BoxGradient* getBoxGradient() const { return std::get_if<canvas::BoxGradient>(&m_fill); }
    // The effect index of an Effect fill, else 255.
    std::uint8_t getEffectPass() const;
    // False only for a gradient that per-vertex colours cannot reproduce.
    bool isTrivialBrush() const;
    // The colour of one vertex; point and rect in the caller's space.
    Color getColor(const Canvas* canvas, const vec2_t<float>& point, const rect_t<float>& rect,
                   unsigned long vertexIndex, unsigned long vertexCount) const;

    friend bool operator==(const Brush&, const Brush&) = default;

private:
    BrushType m_type = BrushType::None;
    std::variant<std::monostate, Color, EdgeColors, canvas::BoxGradient, canvas::Gradient, Effect> m_fill;
    const IBrushColorSource* m_colorSource = nullptr;
};

// alpha' = trunc(alpha * clamp(opacity, 0, 1) + 0.5); red, green and blue stay.
Color applyOpacity(Color color, float opacity);

} // namespace F2::renderer::canvas

#include "f2/renderer/CanvasPaint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

#include "f2/core/css/CSSParser.h"
#include "f2/renderer/Canvas.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::canvas {

namespace {

// Shape tests of gradients.
constexpr float Epsilon = 2.3841858e-7f;

float canvasOpacity(const Canvas* canvas)
{
    return canvas ? canvas->getOpacity() : 1.0f;
}

bool usableFactor(float value)
{
    return std::isfinite(value) && value > -2147483648.0f && value < 2147483648.0f;
}

// The bilinear rule shared by edge colours and box gradients; corners in row order.
Color bilinear(const rect_t<float>& rect, const vec2_t<float>& point, const Color (&rowOrder)[4], float opacity)
{
    const float u = (point.x - rect.left) * (1.0f / (rect.right - rect.left));
    const float v = (point.y - rect.top) * (1.0f / (rect.bottom - rect.top));
    if (!usableFactor(u) || !usableFactor(v))
        return applyOpacity(rowOrder[0], opacity);
    Color c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = applyOpacity(rowOrder[i], opacity);
    const Color top = lerp(c[0], c[1], u);
    const Color bottom = lerp(c[2], c[3], u);
    return lerp(top, bottom, v);
}

std::size_t textLength(const char* text, unsigned long length)
{
    if (!text)
        return 0;
    return length != 0 ? length : std::strlen(text);
}

bool isPixelsOrNumber(const core::css::CSSValue& value, float& number)
{
    using core::css::CSSValueType;
    if (value.getType() == CSSValueType::Number) {
        number = static_cast<float>(static_cast<const core::css::CSSNumber&>(value).getValue());
        return true;
    }
    if (value.getType() == CSSValueType::Distance) {
        const auto& distance = static_cast<const core::css::CSSDistance&>(value);
        if (distance.getUnit() == core::css::CSSDistance::Absolute) {
            number = static_cast<float>(distance.getValue());
            return true;
        }
    }
    return false;
}

Pen cssPen(Color color, float width)
{
    Pen pen(PenStyle::Solid);
    pen.color = color;
    pen.width = width;
    pen.joinStyle = JoinStyle::Miter;
    return pen;
}

} // namespace

Color applyOpacity(Color color, float opacity)
{
    const float o = std::clamp(opacity, 0.0f, 1.0f);
    color.a = static_cast<std::uint8_t>(std::trunc(static_cast<float>(color.a) * o + 0.5f));
    return color;
}

const std::vector<float>& defaultDashPattern(PenStyle style)
{
    static const std::vector<float> patterns[5] = {{}, {}, {4.0f, 1.0f}, {1.0f, 1.0f}, {4.0f, 1.0f, 1.0f, 1.0f}};
    static const std::vector<float> none;
    const auto index = static_cast<std::uint32_t>(style);
    return index < 5 ? patterns[index] : none;
}

Pen::Pen(PenStyle style) : style(style) {}

Pen::Pen(const IPenColorSource* source)
    : style(source ? PenStyle::Source : PenStyle::Solid), colorSource(source)
{
}

Pen::Pen(Color color, float width, PenStyle style, CapStyle cap, JoinStyle join)
    : color(color), dashPattern(defaultDashPattern(style)), width(width), style(style), capStyle(cap), joinStyle(join)
{
}

void Pen::styleFromPattern()
{
    style = dashPattern.size() >= 2 ? PenStyle::Custom : PenStyle::Solid;
}

void Pen::setDashPattern(const std::vector<float>& pattern)
{
    dashPattern = pattern;
    styleFromPattern();
}

void Pen::setDashPattern(std::vector<float>&& pattern)
{
    dashPattern = std::move(pattern);
    styleFromPattern();
}

void Pen::setDashPattern(std::initializer_list<float> pattern)
{
    dashPattern.assign(pattern);
    styleFromPattern();
}

void Pen::setColorSource(const IPenColorSource* source)
{
    if (source) {
        colorSource = source;
        style = PenStyle::Source;
    } else {
        colorSource = nullptr;
        styleFromPattern();
    }
}

std::optional<Pen> Pen::FromCSSString(const char* text, unsigned long length)
{
    using namespace core::css;
    const std::size_t size = textLength(text, length);
    const CSSValuePtr value = CSSParser::ParseValue(text, size);
    if (!value)
        return std::nullopt;
    const std::string_view shown(text, size);
    const Color black(0, 0, 0, 255);
    float width = 1.0f;
    if (value->getType() == CSSValueType::Color)
        return cssPen(static_cast<const CSSColor&>(*value).getValue(), 1.0f);
    if (isPixelsOrNumber(*value, width))
        return cssPen(black, width);
    if (value->getType() == CSSValueType::Function && static_cast<const CSSFunction&>(*value).getName() == "pen") {
        const auto& arguments = static_cast<const CSSFunction&>(*value).getArguments()->getValue();
        if (arguments.empty()) {
            F2::GetLogger()->error(
                "Function pen([color], [width]) should have at least one argument (parsing '{:.{}}')", shown, size);
            return std::nullopt;
        }
        Color color = black;
        if (arguments[0]->getType() == CSSValueType::Color) {
            color = static_cast<const CSSColor&>(*arguments[0]).getValue();
            width = 1.0f;
        } else if (!isPixelsOrNumber(*arguments[0], width)) {
            F2::GetLogger()->error("First argument for function pen(color, width) must be a color or a CSS absolute "
                                   "distance or a CSS number (parsing '{:.{}}')",
                                   shown, size);
            return std::nullopt;
        }
        if (arguments.size() > 2) {
            F2::GetLogger()->error("Too many argument for function pen([color], [width]) (parsing '{:.{}}')", shown,
                                   size);
            return std::nullopt;
        }
        if (arguments.size() == 2 && !isPixelsOrNumber(*arguments[1], width)) {
            F2::GetLogger()->error("Second argument for function pen(color, width) must be a CSS absolute distance or "
                                   "a CSS number (parsing '{:.{}}')",
                                   shown, size);
            return std::nullopt;
        }
        return cssPen(color, width);
    }
    F2::GetLogger()->error("Unsupported CSS type for Pen (parsing '{:.{}}')", shown, size);
    return std::nullopt;
}

std::optional<Pen> Pen::FromCSSString(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return FromCSSString(text.data(), text.size());
}

void BoxGradient::setColors(Color c0, Color c1, Color c2, Color c3)
{
    colors[0] = c0;
    colors[1] = c1;
    colors[2] = c2;
    colors[3] = c3;
}

Color BoxGradient::getColor(const Canvas* canvas, const vec2_t<float>& point) const
{
    return bilinear(rect, point, colors, canvasOpacity(canvas));
}

namespace {

Gradient makeGradient(Gradient::Type type, Gradient::CoordinateMode mode, Color c0, Color c1)
{
    Gradient gradient;
    gradient.type = type;
    gradient.coordinateMode = mode;
    gradient.stops = {{0.0f, c0, false}, {1.0f, c1, false}};
    return gradient;
}

} // namespace

Gradient Gradient::Linear(const vec2_t<float>& start, const vec2_t<float>& end, Color c0, Color c1)
{
    Gradient g = makeGradient(Type::Linear, CoordinateMode::Absolute, c0, c1);
    g.geometry = LinearGeometry{start, end};
    return g;
}

Gradient Gradient::LinearRelative(const vec2_t<float>& start, const vec2_t<float>& end, Color c0, Color c1)
{
    Gradient g = makeGradient(Type::Linear, CoordinateMode::Relative, c0, c1);
    g.geometry = LinearGeometry{start, end};
    return g;
}

Gradient Gradient::Radial(const vec2_t<float>& centre, float radius, Color c0, Color c1)
{
    Gradient g = makeGradient(Type::Radial, CoordinateMode::Absolute, c0, c1);
    g.geometry = RadialGeometry{centre, radius};
    return g;
}

Gradient Gradient::RadialRelative(const vec2_t<float>& centre, float radius, Color c0, Color c1)
{
    Gradient g = makeGradient(Type::Radial, CoordinateMode::Relative, c0, c1);
    g.geometry = RadialGeometry{centre, radius};
    return g;
}

Gradient Gradient::Conical(const vec2_t<float>& centre, float parameter, Color c0, Color c1)
{
    Gradient g = makeGradient(Type::Conical, CoordinateMode::Absolute, c0, c1);
    g.geometry = ConicalGeometry{centre, parameter};
    return g;
}

Gradient Gradient::ConicalRelative(const vec2_t<float>& centre, float parameter, Color c0, Color c1)
{
    Gradient g = makeGradient(Type::Conical, CoordinateMode::Relative, c0, c1);
    g.geometry = ConicalGeometry{centre, parameter};
    return g;
}

void Gradient::setColorAt(float position, Color color)
{
    if (!(position >= 0.0f && position <= 1.0f))
        return;
    for (GradientStop& stop : stops) {
        if (std::fabs(stop.position - position) <= FLT_EPSILON) {
            stop.color = color;
            return;
        }
    }
    auto at = std::find_if(stops.begin(), stops.end(), [&](const GradientStop& s) { return !(s.position < position); });
    stops.insert(at, GradientStop{position, color, false});
}

bool Gradient::isBoxGradient() const
{
    const auto* line = std::get_if<LinearGeometry>(&geometry);
    if (type != Type::Linear || !line || stops.size() != 2)
        return false;
    const vec2_t<float> a = line->start;
    const vec2_t<float> b = line->end;
    if (coordinateMode == CoordinateMode::Relative) {
        const bool ax = std::fabs(a.x) < Epsilon;
        const bool ay = std::fabs(a.y) < Epsilon;
        if (ax && ay)
            return std::fabs(b.x) < Epsilon || std::fabs(b.y) < Epsilon;
        return ax || ay;
    }
    if (!(std::fabs(stops[0].position) < Epsilon && std::fabs(stops[1].position - 1.0f) <= Epsilon))
        return false;
    return std::fabs(a.x - b.x) <= Epsilon || std::fabs(a.y - b.y) <= Epsilon;
}

namespace {

// Along the segment S..E, positions as fractions whatever their absolute flag.
Color segmentColor(const std::vector<Gradient::GradientStop>& stops, vec2_t<float> s, vec2_t<float> e,
                   vec2_t<float> p)
{
    if (stops.empty())
        return Colors::TransparentBlack;
    const float vx = e.x - s.x;
    const float vy = e.y - s.y;
    const float vv = vx * vx + vy * vy;
    if (!(vv > 0.0f))
        return stops.front().color; // a line of no length has no direction: the first stop
    const float t = ((p.x - s.x) * vx + (p.y - s.y) * vy) / vv;
    if (!(t > stops.front().position))
        return stops.front().color;
    if (t >= stops.back().position)
        return stops.back().color;
    auto found = std::lower_bound(stops.begin(), stops.end(), t,
                                  [](const Gradient::GradientStop& stop, float value) { return stop.position < value; });
    if (found == stops.begin() || found == stops.end())
        return found == stops.end() ? stops.back().color : stops.front().color;
    const auto& hi = *found;
    const auto& lo = *(found - 1);
    return lerp(lo.color, hi.color, (t - lo.position) / (hi.position - lo.position));
}

Color rectangleColor(const std::vector<Gradient::GradientStop>& stops, vec2_t<float> a, vec2_t<float> b,
                     const rect_t<float>& rect, vec2_t<float> p)
{
    if (stops.empty())
        return Colors::TransparentBlack;
    const float cx = (rect.left + rect.right) / 2;
    const float cy = (rect.top + rect.bottom) / 2;
    const float w = rect.right - rect.left;
    const float h = rect.bottom - rect.top;
    float dx = 0;
    float dy = 0;
    if (std::fabs(a.x) < Epsilon && std::fabs(a.y) < Epsilon) {
        const float half = 0.5f * (std::fabs(w * b.x) + std::fabs(h * b.y));
        dx = b.x * half;
        dy = b.y * half;
    } else {
        dx = a.x * w / 2;
        dy = a.y * h / 2;
    }
    const vec2_t<float> s{cx + dx, cy - dy};
    const vec2_t<float> e{cx - dx, cy + dy};
    const float vx = e.x - s.x;
    const float vy = e.y - s.y;
    const float length = std::sqrt(vx * vx + vy * vy);
    const float d = ((p.x - s.x) * vx + (p.y - s.y) * vy) / length;

    const std::size_t n = stops.size();
    const float p0 = stops[0].absolute ? stops[0].position : stops[0].position * length;
    if (p0 >= d)
        return stops[0].color;
    float onStack[16];
    std::vector<float> onHeap;
    float* pos = onStack;
    if (n > 16) {
        onHeap.resize(n);
        pos = onHeap.data();
    }
    pos[0] = p0;
    std::size_t count = n;
    std::size_t lastPlaced = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const float given = stops[i].position;
        if (given != given)
            continue; // unplaced: spread once the next placed stop is known
        const float placed = stops[i].absolute ? given : given * length;
        pos[i] = placed;
        const std::size_t run = i - lastPlaced - 1;
        for (std::size_t j = 1; j <= run; ++j)
            pos[lastPlaced + j] = pos[lastPlaced] + static_cast<float>(j) * (placed - pos[lastPlaced]) /
                                                        static_cast<float>(run + 1);
        lastPlaced = i;
        if (placed > length) {
            count = i + 1;
            break;
        }
    }
    // Stops left unplaced at the end (only possible with a NaN last position) stay at the last
    // placed position.
    for (std::size_t i = lastPlaced + 1; i < count; ++i)
        pos[i] = pos[lastPlaced];
    for (std::size_t k = 1; k < count; ++k) {
        if (pos[k] >= d) {
            const float span = pos[k] - pos[k - 1];
            const float t = span != 0 ? (d - pos[k - 1]) / span : 1.0f;
            return lerp(stops[k - 1].color, stops[k].color, t);
        }
    }
    return stops[count - 1].color;
}

} // namespace

Color Gradient::getColor(const Canvas* canvas, const rect_t<float>& rect, const vec2_t<float>& point) const
{
    const auto* line = std::get_if<LinearGeometry>(&geometry);
    if (type != Type::Linear || !line)
        return Colors::TransparentBlack;
    switch (coordinateMode) {
    case CoordinateMode::Absolute:
    case CoordinateMode::Transformed: {
        const bool transformed = coordinateMode == CoordinateMode::Transformed;
        const vec2_t<float> s = canvas ? canvas->toScreenSpace(line->start, transformed) : line->start;
        const vec2_t<float> e = canvas ? canvas->toScreenSpace(line->end, transformed) : line->end;
        return segmentColor(stops, s, e, point);
    }
    case CoordinateMode::Relative:
        return rectangleColor(stops, line->start, line->end, rect, point);
    }
    return Colors::TransparentBlack;
}

std::optional<Gradient> Gradient::FromCSSGradient(const char* text, unsigned long length)
{
    const std::size_t size = textLength(text, length);
    if (size == 0 || text[size - 1] != ')')
        return std::nullopt;
    const core::css::CSSValuePtr value = core::css::CSSParser::ParseValue(text, size);
    if (!value || value->getType() != core::css::CSSValueType::Function)
        return std::nullopt;
    const auto* function = static_cast<const core::css::CSSFunction*>(value.get());
    if (function->getName() != "linear-gradient" || function->getArguments()->size() < 2)
        return std::nullopt;
    return CSSLinearGradient(function);
}

std::optional<Gradient> Gradient::FromCSSGradient(const std::string& text)
{
    return FromCSSGradient(text.data(), text.size());
}

std::optional<Gradient> Gradient::CSSLinearGradient(const core::css::CSSFunction* function)
{
    using namespace core::css;
    if (!function || !function->getArguments())
        return std::nullopt;
    const auto& arguments = function->getArguments()->getValue();
    if (arguments.empty())
        return std::nullopt;
    double theta = 3.0 * std::numbers::pi / 2.0;
    vec2_t<float> a{0, 0};
    std::size_t first = 0;
    const CSSValue& direction = *arguments[0];
    if (direction.getType() == CSSValueType::Angle) {
        theta = std::numbers::pi / 2.0 - static_cast<const CSSAngle&>(direction).getValue();
        first = 1;
    } else if (direction.getType() == CSSValueType::Array) {
        const auto& words = static_cast<const CSSArray&>(direction).getValue();
        if (words.size() != 2 && words.size() != 3)
            return std::nullopt;
        std::vector<std::string> text;
        for (const auto& word : words) {
            if (word->getType() != CSSValueType::String)
                return std::nullopt;
            text.push_back(static_cast<const CSSString&>(*word).getValue());
        }
        if (text[0] != "to")
            return std::nullopt;
        const std::string& w1 = text[1];
        if (text.size() == 2) {
            if (w1 == "top")
                a = {0, -1};
            else if (w1 == "bottom")
                a = {0, 1};
            else if (w1 == "left")
                a = {1, 0};
            else if (w1 == "right")
                a = {-1, 0};
            else
                a = {0, 1};
        } else {
            const std::string& w2 = text[2];
            if (w1 == "top" || w1 == "bottom")
                a = {w2 == "left" ? 1.0f : -1.0f, w1 == "top" ? -1.0f : 1.0f};
            else if (w1 == "left" || w1 == "right")
                a = {w1 == "left" ? 1.0f : -1.0f, w2 == "top" ? -1.0f : 1.0f};
            else
                a = {0, 1};
        }
        first = 1;
    }
    std::vector<GradientStop> stops;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t i = first; i < arguments.size(); ++i) {
        const CSSValue& stop = *arguments[i];
        if (stop.getType() == CSSValueType::Color) {
            stops.push_back({nan, static_cast<const CSSColor&>(stop).getValue(), false});
            continue;
        }
        if (stop.getType() != CSSValueType::Array)
            return std::nullopt;
        const auto& parts = static_cast<const CSSArray&>(stop).getValue();
        if (parts.size() != 2 || parts[0]->getType() != CSSValueType::Color ||
            parts[1]->getType() != CSSValueType::Distance)
            return std::nullopt;
        const Color color = static_cast<const CSSColor&>(*parts[0]).getValue();
        const auto& distance = static_cast<const CSSDistance&>(*parts[1]);
        if (distance.getUnit() == CSSDistance::Percentage)
            stops.push_back({static_cast<float>(distance.getValue() * 0.01), color, false});
        else if (distance.getUnit() == CSSDistance::Absolute)
            stops.push_back({static_cast<float>(distance.getValue()), color, true});
        else
            return std::nullopt;
    }
    if (stops.size() < 2)
        return std::nullopt;
    if (stops.front().position != stops.front().position)
        stops.front().position = 0.0f;
    if (stops.back().position != stops.back().position)
        stops.back().position = 1.0f;
    Gradient gradient;
    gradient.geometry = LinearGeometry{a, {static_cast<float>(-std::cos(theta)), static_cast<float>(-std::sin(theta))}};
    gradient.coordinateMode = CoordinateMode::Relative;
    gradient.type = Type::Linear;
    gradient.stops = std::move(stops);
    return gradient;
}

void Brush::setColor(Color color)
{
    m_type = BrushType::Solid;
    m_fill = color;
}

void Brush::setEdgeColor(BrushEdge edge, Color color)
{
    if (!std::holds_alternative<EdgeColors>(m_fill)) {
        const Color* solid = std::get_if<Color>(&m_fill);
        m_fill = EdgeColors(solid ? *solid : Colors::TransparentBlack);
        m_type = BrushType::EdgeColors;
    }
    std::get<EdgeColors>(m_fill).colors[static_cast<std::uint32_t>(edge) & 3] = color;
}

void Brush::setGradient(const canvas::Gradient& gradient)
{
    m_type = BrushType::Gradient;
    m_fill = gradient;
}

void Brush::setBoxGradient(const canvas::BoxGradient& gradient)
{
    m_type = BrushType::BoxGradient;
    m_fill = gradient;
}

void Brush::setColorSource(const IBrushColorSource* source)
{
    m_colorSource = source;
    m_type = source ? BrushType::ColorSource : BrushType::Solid;
}

Color Brush::getColor() const
{
    if (const Color* color = std::get_if<Color>(&m_fill))
        return *color;
    if (const EdgeColors* edges = std::get_if<EdgeColors>(&m_fill))
        return edges->colors[static_cast<int>(BrushEdge::TopLeft)];
    if (const Effect* effect = std::get_if<Effect>(&m_fill))
        return effect->color;
    return Colors::TransparentBlack;
}

Color Brush::getEdgeColor(BrushEdge edge) const
{
    if (const Color* color = std::get_if<Color>(&m_fill))
        return *color;
    if (const EdgeColors* edges = std::get_if<EdgeColors>(&m_fill))
        return edges->colors[static_cast<std::uint32_t>(edge) & 3];
    return Colors::TransparentBlack;
}

std::uint8_t Brush::getEffectPass() const
{
    const Effect* effect = std::get_if<Effect>(&m_fill);
    return effect ? effect->effectPass : 255;
}

bool Brush::isTrivialBrush() const
{
    const canvas::Gradient* gradient = getGradient();
    return !gradient || gradient->isBoxGradient();
}

Color Brush::getColor(const Canvas* canvas, const vec2_t<float>& point, const rect_t<float>& rect,
                      unsigned long vertexIndex, unsigned long vertexCount) const
{
    const float opacity = canvasOpacity(canvas);
    if (m_colorSource)
        return m_colorSource->getColor(*this, opacity, rect, point, vertexIndex, vertexCount);
    if (const Color* color = std::get_if<Color>(&m_fill))
        return applyOpacity(*color, opacity);
    if (const EdgeColors* edges = std::get_if<EdgeColors>(&m_fill)) {
        const Color rowOrder[4] = {edges->colors[0], edges->colors[3], edges->colors[1], edges->colors[2]};
        return bilinear(rect, point, rowOrder, opacity);
    }
    if (const canvas::BoxGradient* box = std::get_if<canvas::BoxGradient>(&m_fill))
        return box->getColor(canvas, point);
    if (const canvas::Gradient* gradient = std::get_if<canvas::Gradient>(&m_fill)) {
        if (gradient->isBoxGradient())
            return applyOpacity(gradient->getColor(canvas, rect, point), opacity);
        return Colors::TransparentBlack;
    }
    if (const Effect* effect = std::get_if<Effect>(&m_fill))
        return effect->color;
    return Colors::TransparentBlack;
}

} // namespace F2::renderer::canvas

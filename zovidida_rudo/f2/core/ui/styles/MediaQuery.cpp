#include "f2/core/ui/styles/MediaQuery.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "brand/Brand.h"
#include "f2/core/MVScreen.h"

namespace F2::ui::styles {

namespace {

using core::css::equalsIgnoringCase;

// Twice the single-precision epsilon.
constexpr float Tolerance = 1.0f / (1 << 22);

// The leading integer of the text, as atol reads it; past the 64-bit range it stops at the bound.
std::int64_t readInteger(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

// The leading number of the text, as atof reads it (huge values give an infinity).
double readReal(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// A double as a float without the undefined conversion of values past the float range.
float toFloat(double value)
{
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

int toInt(double value)
{
    if (!(value >= INT_MIN)) // NaN too
        return value > 0 ? INT_MAX : INT_MIN;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

float ratio(const MediaQueryContext& context)
{
    return static_cast<float>(context.width) / static_cast<float>(context.height);
}

enum class Kind { Integer, Real, Flag, Text };

struct Feature {
    std::string_view name;
    Kind kind;
    int field; // which context value, see read()
    int compare; // 0 equal, 1 at least, 2 at most
};

constexpr Feature Features[] = {
    { "width", Kind::Integer, 0, 0 },
    { "min-width", Kind::Integer, 0, 1 },
    { "max-width", Kind::Integer, 0, 2 },
    { "height", Kind::Integer, 1, 0 },
    { "min-height", Kind::Integer, 1, 1 },
    { "max-height", Kind::Integer, 1, 2 },
    { "window-width", Kind::Integer, 2, 0 },
    { "min-window-width", Kind::Integer, 2, 1 },
    { "max-window-width", Kind::Integer, 2, 2 },
    { "window-height", Kind::Integer, 3, 0 },
    { "min-window-height", Kind::Integer, 3, 1 },
    { "max-window-height", Kind::Integer, 3, 2 },
    { "aspect-ratio", Kind::Real, 0, 0 },
    { "min-aspect-ratio", Kind::Real, 0, 1 },
    { "max-aspect-ratio", Kind::Real, 0, 2 },
    { "scale", Kind::Real, 1, 0 },
    { "min-scale", Kind::Real, 1, 1 },
    { "max-scale", Kind::Real, 1, 2 },
    { "pointer", Kind::Flag, 0, 0 },
    { "touch", Kind::Flag, 1, 0 },
    { "platform", Kind::Text, 0, 0 },
    { "theme", Kind::Text, 1, 0 },
    { "brand", Kind::Text, 2, 0 },
    { "host-os", Kind::Text, 3, 0 },
    { "portrait-mode", Kind::Flag, 2, 0 },
};

int integerField(const MediaQueryContext& c, int field)
{
    const int values[] = { c.width, c.height, c.windowWidth, c.windowHeight };
    return values[field];
}

float realField(const MediaQueryContext& c, int field)
{
    return field == 0 ? ratio(c) : c.scale;
}

bool flagField(const MediaQueryContext& c, int field)
{
    return field == 0 ? c.pointer : field == 1 ? c.touch : c.portraitMode;
}

const std::string& textField(const MediaQueryContext& c, int field)
{
    return field == 0 ? c.platform : field == 1 ? c.theme : field == 2 ? c.brand : c.hostOs;
}

template <typename T, typename U> bool compare(T actual, U bound, int how)
{
    return how == 1 ? actual >= bound : how == 2 ? actual <= bound : actual == bound;
}

void addExpression(MediaQuery::Query& query, const Feature& feature, const std::optional<std::string>& value)
{
    const int field = feature.field;
    const int how = feature.compare;
    switch (feature.kind) {
    case Kind::Integer: {
        if (!value)
            return;
        const std::int64_t bound = readInteger(*value);
        MediaQuery::createExpression(query, [field, how, bound](const MediaQueryContext& c) {
            return compare(static_cast<std::int64_t>(integerField(c, field)), bound, how);
        });
        return;
    }
    case Kind::Real: {
        if (!value)
            return;
        const double bound = readReal(*value);
        if (how == 0) {
            const float single = toFloat(bound);
            MediaQuery::createExpression(query, [field, single](const MediaQueryContext& c) {
                return std::fabs(realField(c, field) - single) <= Tolerance;
            });
        } else {
            MediaQuery::createExpression(query, [field, how, bound](const MediaQueryContext& c) {
                return compare(static_cast<double>(realField(c, field)), bound, how);
            });
        }
        return;
    }
    case Kind::Flag: {
        // "(portrait-mode)" alone asks whether the flag is set.
        const bool flag = !value || equalsIgnoringCase(*value, "true");
        MediaQuery::createExpression(
            query, [field, flag](const MediaQueryContext& c) { return flagField(c, field) == flag; });
        return;
    }
    case Kind::Text: {
        if (!value)
            return;
        MediaQuery::createExpression(
            query, [field, text = *value](const MediaQueryContext& c) { return textField(c, field) == text; });
        return;
    }
    }
}

} // namespace

MediaQueryContext MediaQueryContext::FromScreen(const MVScreen& screen, std::string theme, bool portraitMode)
{
    MediaQueryContext context;
    context.theme = std::move(theme);
    context.brand = BrandName ? BrandName : "";
    context.width = toInt(screen.getWidth());
    context.height = toInt(screen.getHeight());
    context.windowWidth = toInt(static_cast<double>(screen.getPixelWidth()));
    context.windowHeight = toInt(static_cast<double>(screen.getPixelHeight()));
    context.scale = 1.0f / screen.getScale();
    context.portraitMode = portraitMode;
    return context;
}

MediaQuery::MediaQuery(const core::css::MediaList& list)
{
    for (const auto& entry : list) {
        Query query;
        // "only" and the media type change nothing.
        query.negated = entry.restrictor == core::css::MediaQueryData::Restrictor::Not;
        for (const auto& expression : entry.expressions)
            for (const auto& feature : Features)
                if (equalsIgnoringCase(expression.feature, feature.name)) {
                    addExpression(query, feature, expression.value);
                    break;
                }
        m_queries.push_back(std::move(query));
    }
}

bool MediaQuery::evaluate(const MediaQueryContext& context)
{
    bool active = false;
    for (const auto& query : m_queries) {
        bool holds = true;
        for (const auto& expression : query.expressions)
            if (!expression->isTrue(context)) {
                holds = false;
                break;
            }
        if (holds != query.negated) {
            active = true;
            break;
        }
    }
    const bool changed = active != m_active;
    m_active = active;
    return changed;
}

} // namespace F2::ui::styles

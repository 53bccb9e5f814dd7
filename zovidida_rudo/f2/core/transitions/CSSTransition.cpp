#include "f2/core/transitions/CSSTransition.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "f2/core/AppCoreCommon.h"

namespace F2::csstransition {

float TransitionSpeed = 1.0f;

namespace {

// x(t) and y(t) of a cubic Bézier from (0,0) to (1,1) with control points (x1,y1), (x2,y2);
// the progress is y at the t where x(t) equals p.
float cubicBezier(float x1, float y1, float x2, float y2, float p)
{
    if (p <= 0.0f)
        return 0.0f;
    if (p >= 1.0f)
        return 1.0f;
    const auto curve = [](double a, double b, double t) {
        const double u = 1.0 - t;
        return 3.0 * u * u * t * a + 3.0 * u * t * t * b + t * t * t;
    };
    double lo = 0.0, hi = 1.0, t = p;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2.0;
        if (curve(x1, x2, t) < p)
            lo = t;
        else
            hi = t;
    }
    return static_cast<float>(curve(y1, y2, (lo + hi) / 2.0));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

float linear(float p)
{
    return p;
}
float ease(float p)
{
    return cubicBezier(0.25f, 0.1f, 0.25f, 1.0f, p);
}
float easeIn(float p)
{
    return cubicBezier(0.42f, 0.0f, 1.0f, 1.0f, p);
}
float easeOut(float p)
{
    return cubicBezier(0.0f, 0.0f, 0.58f, 1.0f, p);
}
float easeInOut(float p)
{
    return cubicBezier(0.42f, 0.0f, 0.58f, 1.0f, p);
}

const std::map<std::string, ValueType, std::less<>>& SupportedTransitions()
{
    static const std::map<std::string, ValueType, std::less<>> names{
        {"x", X},
        {"y", Y},
        {"width", Width},
        {"height", Height},
        {"opacity", Opacity},
        {"alpha", Alpha},
        {"color", Color},
        {"font-scale", FontScale},
        {"margin-top", MarginTop},
        {"margin-left", MarginLeft},
        {"margin-bottom", MarginBottom},
        {"margin-right", MarginRight},
        {"margins", Margins},
        {"scale", Scale},
        {"angle", Angle},
        {"pivot", Pivot},
        {"all", All},
    };
    return names;
}

const std::map<std::string, TimingFunction, std::less<>>& TimingFunctions()
{
    static const std::map<std::string, TimingFunction, std::less<>> functions{
        {"linear", &linear}, {"ease", &ease}, {"ease-in", &easeIn}, {"ease-out", &easeOut}, {"ease-in-out", &easeInOut},
    };
    return functions;
}

std::int64_t ResolveDuration(std::string_view text)
{
    double factor = 0;
    if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
        factor = 1;
        text.remove_suffix(2);
    } else if (text.size() > 1 && text.back() == 's') {
        factor = 1000;
        text.remove_suffix(1);
    } else {
        return -1;
    }
    double whole = 0, fraction = 0, scale = 1;
    bool point = false, digits = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                scale /= 10;
                fraction += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return -1;
        }
    }
    if (!digits)
        return -1;
    const double ms = (whole + fraction) * factor;
    if (ms >= static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2))
        return -1;
    return static_cast<std::int64_t>(ms);
}

std::vector<ShortTransition> extract(std::string_view text)
{
    std::vector<ShortTransition> result;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t comma = text.find(',', begin);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view piece = text.substr(begin, comma - begin);
        begin = comma + 1;

        std::vector<std::string_view> words;
        std::size_t i = 0;
        while (i < piece.size()) {
            while (i < piece.size() && isBlank(piece[i]))
                ++i;
            const std::size_t start = i;
            while (i < piece.size() && !isBlank(piece[i]))
                ++i;
            if (i > start)
                words.push_back(piece.substr(start, i - start));
        }
        if (words.empty())
            continue;

        ShortTransition entry;
        const auto& names = SupportedTransitions();
        if (auto it = names.find(words[0]); it != names.end())
            entry.property = it->second;
        entry.duration = words.size() > 1 ? ResolveDuration(words[1]) : 0;
        if (words.size() > 2) {
            const auto& functions = TimingFunctions();
            auto it = functions.find(words[2]);
            entry.function = it == functions.end() ? nullptr : it->second;
        } else {
            entry.function = &linear;
        }
        entry.delay = words.size() > 3 ? ResolveDuration(words[3]) : 0;
        if (entry.isValid())
            result.push_back(entry);
    }
    return result;
}

std::int64_t nowMs()
{
    if (auto* core = AppCoreCommon::instance())
        return core->now_ms();
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count();
}

bool CSSTransitionAnimation::isFirstStart()
{
    if (m_startTime != NeverStarted)
        return false;
    m_startTime = nowMs();
    return true;
}

bool CSSTransitionAnimation::start()
{
    if (m_running)
        return false;
    m_startTime = nowMs() + m_delay;
    const auto effective = static_cast<std::int64_t>(static_cast<double>(m_duration) / TransitionSpeed);
    m_endTime = m_startTime + effective;
    m_running = effective > 0;
    return true;
}

bool CSSTransitionAnimation::stop()
{
    const bool was = m_running;
    m_running = false;
    return was;
}

float CSSTransitionAnimation::update()
{
    if (!m_running)
        return 1.0f;
    const std::int64_t now = nowMs();
    if (now < m_startTime)
        return 0.0f;
    if (now >= m_endTime) {
        m_running = false;
        return 1.0f;
    }
    const float share = static_cast<float>(now - m_startTime) / static_cast<float>(m_endTime - m_startTime);
    return m_function ? m_function(share) : share;
}

void CSSTransitionAnimation::setSpeed(float speed)
{
    if (speed > 0)
        TransitionSpeed = speed;
    else if (speed < 0)
        TransitionSpeed = std::numeric_limits<float>::max();
}

float CSSTransitionAnimation::getSpeed()
{
    return TransitionSpeed;
}

} // namespace F2::csstransition

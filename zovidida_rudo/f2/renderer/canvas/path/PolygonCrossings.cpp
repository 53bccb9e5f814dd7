#include <algorithm>
#include <cmath>
#include <map>

#include "f2/renderer/canvas/path/PolygonPartitioner.h"

namespace F2::renderer::canvas::path {
namespace {

constexpr double EpsilonF = 1.1920928955078125e-7;
constexpr double EpsilonD = 2.220446049250313e-16;
constexpr double Coincide = 2 * EpsilonD;
constexpr double Parallel = 100 * EpsilonD;
constexpr double Offset = 1000 * EpsilonD;
constexpr double Nudge = 0.01;

struct PointTypeComparator {
    bool operator()(const vec2d& a, const vec2d& b) const { return a.x < b.x || (a.x == b.x && a.y < b.y); }
};

double squaredDistance(const vec2d& a, const vec2d& b)
{
    return lengthSquared(a - b);
}

} // namespace

Intersection Intersection::GetIntersection(PolygonEdge* e1, PolygonEdge* e2, vec2d point, bool skipNeighbours)
{
    Intersection result;
    if (skipNeighbours && (e2 == e1->next || e2 == e1->previous))
        return result;
    const vec2d g = e1->start;
    const vec2d d1 = e1->end - e1->start;
    const vec2d h = e2->start;
    const vec2d d2 = e2->end - e2->start;
    const double D = d1.x * d2.y - d1.y * d2.x;
    if (std::fabs(D) >= Parallel) {
        const vec2d gh = g - h;
        const double v = d1.x * gh.y - d1.y * gh.x;
        const double w = d2.x * gh.y - d2.y * gh.x;
        const bool inside = D > 0 ? (0 <= v && v <= D && 0 <= w && w <= D) : (D <= v && v <= 0 && D <= w && w <= 0);
        if (!inside)
            return result;
        const double s = w / D;
        const double r = v / D;
        result.edge1 = e1;
        result.edge2 = e2;
        result.point = g + d1 * s;
        if (s < Offset)
            result.vertexIndex = e1->startPointIndex();
        else if (s > 1 - Offset)
            result.vertexIndex = e1->endPointIndex();
        else if (r < Offset)
            result.vertexIndex = e2->startPointIndex();
        else if (r > 1 - Offset)
            result.vertexIndex = e2->endPointIndex();
        return result;
    }
    const vec2d hg = h - g;
    if (std::fabs(d1.x * hg.y - d1.y * hg.x) > EpsilonD)
        return result;
    if (squaredDistance(point, e1->start) < Coincide) {
        result.vertexIndex = e1->startPointIndex();
    } else if (squaredDistance(point, e2->start) < Coincide) {
        result.vertexIndex = e2->startPointIndex();
    } else {
        return result;
    }
    result.edge1 = e1;
    result.edge2 = e2;
    result.point = point;
    result.collinear = true;
    return result;
}

int PolygonPartitioner::addIntersection(Intersection* crossing, PolygonEdge* e1, PolygonEdge* e2)
{
    Points& pts = *m_points;
    if (crossing->vertexIndex != NoIndex && !crossing->collinear) {
        auto atSecondVertex = [&](PolygonEdge* e) {
            return crossing->vertexIndex == e->endIndex ||
                   squaredDistance(crossing->point, toDouble(pts[e->endIndex])) < Coincide;
        };
        PolygonEdge* nudged = atSecondVertex(e1) ? e1 : (atSecondVertex(e2) ? e2 : nullptr);
        if (nudged) {
            vec2d d = nudged->end - nudged->start;
            const float length = static_cast<float>(std::sqrt(lengthSquared(d)));
            if (length >= 4.76837158203125e-7f)
                d = d / static_cast<double>(length);
            const double k = nudged->swapped ? Nudge : -Nudge;
            crossing->point = crossing->point + d * k;
            pts[nudged->endIndex] = toFloat(crossing->point);
            return 0;
        }
    }
    crossing->vertexIndex = pts.size();
    pts.push_back(toFloat(crossing->point));
    m_intersections.push_back(*crossing);
    Intersection* stored = &m_intersections.back();
    e1->addIntersection(stored);
    e2->addIntersection(stored);
    return 1;
}

std::size_t PolygonPartitioner::processIntersections()
{
    if (m_edges.empty())
        return 0;
    try {
        if (m_monotone) {
            PolygonEdge* closing = &m_edges.back();
            for (std::size_t i = 0; i + 1 < m_edges.size(); ++i) {
                PolygonEdge* e = &m_edges[i];
                if (!(closing->maxY >= e->minY && e->maxY >= closing->minY))
                    continue;
                Intersection found = Intersection::GetIntersection(e, closing, e->outlineFirst(), true);
                if (found.found())
                    addIntersection(&found, e, closing);
            }
            return m_intersections.size();
        }
        return runBentleyOttman();
    } catch (const std::bad_alloc&) {
        return m_intersections.size();
    }
}

struct EventPoint {
    explicit EventPoint(Arena* arena)
        : starting(ArenaAllocator<PolygonEdge*>(arena))
        , crossing(ArenaAllocator<PolygonEdge*>(arena))
        , ending(ArenaAllocator<PolygonEdge*>(arena))
    {
    }
    ArenaVector<PolygonEdge*> starting;
    ArenaVector<PolygonEdge*> crossing;
    ArenaVector<PolygonEdge*> ending;
    vec2d point;
    bool empty() const { return starting.empty() && crossing.empty() && ending.empty(); }
};

class EventPointSchedule {
public:
    using Map = std::map<vec2d, EventPoint, PointTypeComparator, ArenaAllocator<std::pair<const vec2d, EventPoint>>>;

    explicit EventPointSchedule(Arena* arena) : m_arena(arena), m_events(PointTypeComparator{}, Map::allocator_type(arena)) {}

    EventPoint& at(const vec2d& point)
    {
        auto it = m_events.find(point);
        if (it == m_events.end()) {
            it = m_events.emplace(point, EventPoint(m_arena)).first;
            it->second.point = point;
        }
        return it->second;
    }

    EventPoint& addIntersection(const Intersection& crossing)
    {
        at(crossing.point);
        if (crossing.edge1->partnerBelow)
            removeIntersections(crossing.edge1, crossing.edge1->partnerBelow);
        if (crossing.edge2->partnerAbove)
            removeIntersections(crossing.edge2->partnerAbove, crossing.edge2);
        EventPoint& event = at(crossing.point);
        const double x = crossing.point.x - Offset;
        PolygonEdge* upper = crossing.edge1;
        PolygonEdge* lower = crossing.edge2;
        if (lower->heightAt(x) > upper->heightAt(x))
            std::swap(upper, lower);
        upper->partnerBelow = lower;
        lower->partnerAbove = upper;
        const double upperHeight = upper->heightAt(x);
        auto position = std::find_if(event.crossing.begin(), event.crossing.end(),
                                     [&](PolygonEdge* e) { return !(e->heightAt(x) < upperHeight); });
        event.crossing.insert(position, {lower, upper});
        return event;
    }

    void removeIntersections(PolygonEdge* edge, PolygonEdge*)
    {
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            auto& list = it->second.crossing;
            auto found = std::find(list.begin(), list.end(), edge);
            if (found == list.end())
                continue;
            list.erase(found);
            if (it->second.empty())
                m_events.erase(it);
            return;
        }
    }

    Map& events() { return m_events; }

private:
    Arena* m_arena;
    Map m_events;
};

std::size_t PolygonPartitioner::runBentleyOttman()
{
    EventPointSchedule schedule(m_arena);
    for (PolygonEdge& edge : m_edges) {
        schedule.at(edge.start).starting.push_back(&edge);
        schedule.at(edge.end).ending.push_back(&edge);
    }
    ArenaVector<PolygonEdge*> sweep{ArenaAllocator<PolygonEdge*>(m_arena)};
    ArenaVector<PolygonEdge*> gathered{ArenaAllocator<PolygonEdge*>(m_arena)};
    ArenaVector<PolygonEdge*> starting{ArenaAllocator<PolygonEdge*>(m_arena)};
    ArenaVector<PolygonEdge*> crossing{ArenaAllocator<PolygonEdge*>(m_arena)};
    ArenaVector<PolygonEdge*> ending{ArenaAllocator<PolygonEdge*>(m_arena)};
    std::size_t count = 0;
    const PointTypeComparator before;

    while (!schedule.events().empty()) {
        auto first = schedule.events().begin();
        const vec2d here = first->first;
        starting.assign(first->second.starting.begin(), first->second.starting.end());
        crossing.assign(first->second.crossing.begin(), first->second.crossing.end());
        ending.assign(first->second.ending.begin(), first->second.ending.end());
        long high = -1;
        long low = -1;

        gathered.assign(starting.begin(), starting.end());
        gathered.insert(gathered.end(), crossing.begin(), crossing.end());
        for (PolygonEdge* e : ending) {
            if (std::find(crossing.begin(), crossing.end(), e) == crossing.end())
                gathered.push_back(e);
        }
        for (std::size_t i = 0; i < gathered.size(); ++i) {
            for (std::size_t j = i + 1; j < gathered.size(); ++j) {
                if (gathered[i] == gathered[j])
                    continue;
                Intersection found = Intersection::GetIntersection(gathered[i], gathered[j], here, true);
                if (found.found())
                    count += addIntersection(&found, gathered[i], gathered[j]);
            }
        }
        for (PolygonEdge* e : ending)
            sweep.erase(std::remove(sweep.begin(), sweep.end(), e), sweep.end());
        if (!crossing.empty()) {
            const double x = here.x + Offset;
            std::stable_sort(sweep.begin(), sweep.end(),
                             [x](PolygonEdge* a, PolygonEdge* b) { return a->heightAt(x) < b->heightAt(x); });
            for (std::size_t k = 0; k < sweep.size(); ++k) {
                if (std::find(crossing.begin(), crossing.end(), sweep[k]) != crossing.end()) {
                    if (low == -1)
                        low = static_cast<long>(k);
                    high = static_cast<long>(k);
                }
            }
        }
        for (PolygonEdge* e : starting) {
            const double x = e->start.x + Offset;
            const double height = e->heightAt(x);
            auto position = std::find_if(sweep.begin(), sweep.end(), [&](PolygonEdge* other) { return !(other->heightAt(x) < height); });
            const long at = position - sweep.begin();
            sweep.insert(position, e);
            if (high >= at)
                ++high;
            if (low >= at)
                ++low;
            if (high == -1 || e->slope() > sweep[high]->slope())
                high = at;
            if (low == -1 || sweep[low]->slope() > e->slope())
                low = at;
        }
        auto schedulePair = [&](PolygonEdge* a, PolygonEdge* b) {
            Intersection found = Intersection::GetIntersection(a, b, here, true);
            if (!found.found())
                return;
            // A crossing behind the sweep was handled when the sweep passed it.
            if (before(found.point, here))
                return;
            EventPoint& event = schedule.addIntersection(found);
            if (!before(event.point, here) && !before(here, event.point))
                count += addIntersection(&found, a, b);
        };
        const long last = static_cast<long>(sweep.size()) - 1;
        if (high != -1 && high < last)
            schedulePair(sweep[high], sweep[high + 1]);
        if (low != -1 && low != 0 && low <= last)
            schedulePair(sweep[low - 1], sweep[low]);
        for (PolygonEdge* e : crossing) {
            e->partnerBelow = nullptr;
            e->partnerAbove = nullptr;
        }
        schedule.events().erase(here);
    }
    return count;
}

} // namespace F2::renderer::canvas::path

#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "f2/core/css/CSSSyntax.h"

namespace F2 {
class MVScreen;
}

namespace F2::ui::styles {

// What media queries are evaluated against: the screen, the theme and the build.
struct MediaQueryContext {
    // Kept as the sheets are written, so that rules for the desktop platform apply here too.
    std::string platform = "macos";
    std::string theme;
    std::string hostOs = "macos";
    std::string brand;
    int width = 0; // interface units
    int height = 0;
    int windowWidth = 0; // pixels
    int windowHeight = 0;
    float scale = 1.0f; // pixels per interface unit
    bool portraitMode = false;
    bool pointer = true;
    bool touch = false;

    // The screen's sizes and scale, the build's brand, and the given theme and portrait flag.
    static MediaQueryContext FromScreen(const MVScreen& screen, std::string theme, bool portraitMode);
};

// One "@media" list: active while any of its queries holds. Rules keep its address, so it
// neither copies nor moves.
class MediaQuery {
public:
    class QueryExpression {
    public:
        virtual ~QueryExpression() = default;
        virtual bool isTrue(const MediaQueryContext& context) const = 0;
    };

    struct Query {
        std::vector<std::unique_ptr<QueryExpression>> expressions;
        bool negated = false;
    };

    explicit MediaQuery(const core::css::MediaList& list);
    MediaQuery(const MediaQuery&) = delete;
    MediaQuery& operator=(const MediaQuery&) = delete;

    // Evaluates and stores the result; true when it changed.
    bool evaluate(const MediaQueryContext& context);
    bool isActive() const { return m_active; }
    const std::vector<Query>& getQueries() const { return m_queries; }

    template <typename Predicate> static void createExpression(Query& query, Predicate predicate)
    {
        class Expression : public QueryExpression {
        public:
            explicit Expression(Predicate p)
                : m_predicate(std::move(p))
            {
            }
            bool isTrue(const MediaQueryContext& context) const override { return m_predicate(context); }

        private:
            Predicate m_predicate;
        };
        query.expressions.push_back(std::make_unique<Expression>(std::move(predicate)));
    }

private:
    std::vector<Query> m_queries;
    bool m_active = false;
};

} // namespace F2::ui::styles

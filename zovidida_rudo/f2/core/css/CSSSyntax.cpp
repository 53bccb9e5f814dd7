#include "f2/core/css/CSSSyntax.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "f2/core/css/CSSTokenizer.h"

namespace F2::core::css {

namespace {

struct UnitName {
    std::string_view name;
    Value::Unit unit;
};

constexpr UnitName Units[] = {
    { "em", Value::Unit::Em },
    { "ex", Value::Unit::Ex },
    { "px", Value::Unit::Px },
    { "cm", Value::Unit::Cm },
    { "mm", Value::Unit::Mm },
    { "in", Value::Unit::In },
    { "pt", Value::Unit::Pt },
    { "pc", Value::Unit::Pc },
    { "deg", Value::Unit::Deg },
    { "rad", Value::Unit::Rad },
    { "grad", Value::Unit::Grad },
    { "turn", Value::Unit::Turn },
    { "ms", Value::Unit::Ms },
    { "s", Value::Unit::S },
    { "hz", Value::Unit::Hz },
    { "khz", Value::Unit::KHz },
    { "rem", Value::Unit::Rem },
    { "ch", Value::Unit::Ch },
    { "vw", Value::Unit::Vw },
    { "vh", Value::Unit::Vh },
    { "vmin", Value::Unit::Vmin },
    { "vmax", Value::Unit::Vmax },
    { "dppx", Value::Unit::Dppx },
    { "dpi", Value::Unit::Dpi },
    { "dpcm", Value::Unit::Dpcm },
    { "fr", Value::Unit::Fr },
};

bool isDelim(const Token& token, char c)
{
    return token.type == TokenType::Delim && token.value.size() == 1 && token.value[0] == c;
}

// Thrown when nesting passes the bound; caught at each entry point, so the parse ends at once.
struct TooDeep { };

class SyntaxParser {
public:
    explicit SyntaxParser(std::string_view text)
        : m_tokens(Tokenize(text))
    {
    }

    std::size_t end() const { return m_tokens.size() - 1; }
    std::vector<ParseError>& errors() { return m_errors; }

    void error(std::size_t at, std::string message)
    {
        // A flood of errors from garbage input helps nobody; the first ones locate the fault.
        if (m_errors.size() < 100)
            m_errors.push_back({ m_tokens[std::min(at, end())].line, std::move(message) });
    }

    // ---- nesting ----

    static TokenType closerOf(TokenType opener)
    {
        switch (opener) {
        case TokenType::LeftBrace:
            return TokenType::RightBrace;
        case TokenType::LeftBracket:
            return TokenType::RightBracket;
        default:
            return TokenType::RightParen;
        }
    }
    static bool isOpener(TokenType type)
    {
        return type == TokenType::LeftBrace || type == TokenType::LeftBracket || type == TokenType::LeftParen
            || type == TokenType::Function;
    }

    // The index of the token closing the opener at `open`, or `limit` when it stays open.
    std::size_t findClose(std::size_t open, std::size_t limit, int depth)
    {
        // The nesting bound keeps the stack of expected closers small and fixed.
        TokenType expected[MaxNesting + 1];
        int count = 0;
        expected[count++] = closerOf(m_tokens[open].type);
        for (std::size_t i = open + 1; i < limit; ++i) {
            const TokenType type = m_tokens[i].type;
            if (type == expected[count - 1]) {
                if (--count == 0)
                    return i;
            } else if (isOpener(type)) {
                if (depth + count >= MaxNesting)
                    throw TooDeep {};
                expected[count++] = closerOf(type);
            }
        }
        return limit;
    }

    // The first token at nesting level 0 in [from, limit) that `stop` accepts, or `limit`.
    template <typename Stop> std::size_t findTopLevel(std::size_t from, std::size_t limit, int depth, Stop stop)
    {
        for (std::size_t i = from; i < limit; ++i) {
            if (stop(m_tokens[i]))
                return i;
            if (isOpener(m_tokens[i].type)) {
                i = findClose(i, limit, depth);
                if (i == limit)
                    return limit;
            }
        }
        return limit;
    }

    void skipWhitespace(std::size_t& i, std::size_t limit) const
    {
        while (i < limit && m_tokens[i].type == TokenType::Whitespace)
            ++i;
    }

    void trim(std::size_t& begin, std::size_t& limit) const
    {
        skipWhitespace(begin, limit);
        while (limit > begin && m_tokens[limit - 1].type == TokenType::Whitespace)
            --limit;
    }

    std::string rawText(std::size_t begin, std::size_t limit) const
    {
        trim(begin, limit);
        std::string text;
        for (std::size_t i = begin; i < limit; ++i)
            text += m_tokens[i].raw;
        return text;
    }

    // ---- values ----

    bool parseValues(std::size_t begin, std::size_t limit, int depth, std::vector<Value>& out)
    {
        bool expectTerm = true; // at the start and after a comma
        bool afterComma = false;
        for (std::size_t i = begin; i < limit; ++i) {
            const Token& token = m_tokens[i];
            Value value;
            switch (token.type) {
            case TokenType::Whitespace:
                continue;
            case TokenType::Number:
                value.unit = Value::Unit::Number;
                value.isInteger = token.integer;
                value.number = token.number;
                value.text = token.raw;
                break;
            case TokenType::Percentage:
                value.unit = Value::Unit::Percentage;
                value.isInteger = token.integer;
                value.number = token.number;
                value.text = token.raw;
                break;
            case TokenType::Dimension: {
                const auto known = std::find_if(std::begin(Units), std::end(Units),
                    [&](const UnitName& unit) { return equalsIgnoringCase(unit.name, token.value); });
                expectTerm = afterComma = false;
                if (known == std::end(Units))
                    continue; // a unit nobody reads: the value is left out
                value.unit = known->unit;
                value.isInteger = token.integer;
                value.number = token.number;
                value.text = token.raw;
                break;
            }
            case TokenType::String:
                // The end of the text does not close a string here: a value is one complete text.
                if (token.raw.size() < 2 || token.raw.back() != token.raw.front()) {
                    error(i, "Unclosed string in value");
                    return false;
                }
                value.unit = Value::Unit::String;
                value.text = token.value;
                break;
            case TokenType::Url:
                value.unit = Value::Unit::Uri;
                value.text = token.value;
                break;
            case TokenType::Ident:
                value.unit = Value::Unit::Ident;
                value.text = token.value;
                break;
            case TokenType::Hash:
                value.unit = Value::Unit::Hash;
                value.text = token.value;
                break;
            case TokenType::UnicodeRange:
                value.unit = Value::Unit::UnicodeRange;
                value.text = token.raw;
                break;
            case TokenType::Function: {
                if (depth + 1 >= MaxNesting)
                    throw TooDeep {};
                const std::size_t close = findClose(i, limit, depth);
                if (close == limit) {
                    error(i, "Unclosed function '" + token.value + "('");
                    return false;
                }
                value.unit = Value::Unit::Function;
                value.text = token.value + "(";
                if (!parseValues(i + 1, close, depth + 1, value.arguments))
                    return false;
                i = close;
                break;
            }
            case TokenType::Comma:
                if (expectTerm) {
                    error(i, "Unexpected ',' in value");
                    return false;
                }
                value.unit = Value::Unit::Operator;
                value.op = ',';
                out.push_back(std::move(value));
                expectTerm = afterComma = true;
                continue;
            case TokenType::Delim:
                if (token.value.size() == 1 && token.value[0] != '!' && token.value[0] != '\\') {
                    value.unit = Value::Unit::Operator;
                    value.op = token.value[0];
                    out.push_back(std::move(value));
                    continue;
                }
                error(i, "Unexpected '" + token.value + "' in value");
                return false;
            default:
                error(i, "Unexpected '" + std::string(token.raw) + "' in value");
                return false;
            }
            expectTerm = afterComma = false;
            out.push_back(std::move(value));
        }
        if (afterComma) {
            error(limit, "Value ends with ','");
            return false;
        }
        return true;
    }

    // ---- selectors ----

    bool parseAttribute(std::size_t begin, std::size_t limit, SimpleSelector& item)
    {
        std::size_t i = begin;
        skipWhitespace(i, limit);
        if (i >= limit || m_tokens[i].type != TokenType::Ident)
            return false;
        item.name = m_tokens[i++].value;
        skipWhitespace(i, limit);
        if (i == limit) {
            item.match = SelectorMatch::AttributeSet;
            return true;
        }
        static constexpr struct {
            char c;
            SelectorMatch match;
        } Operators[] = { { '~', SelectorMatch::AttributeList }, { '|', SelectorMatch::AttributeHyphen },
            { '*', SelectorMatch::AttributeContain }, { '^', SelectorMatch::AttributeBegin },
            { '$', SelectorMatch::AttributeEnd } };
        if (isDelim(m_tokens[i], '=')) {
            item.match = SelectorMatch::AttributeExact;
            ++i;
        } else {
            bool found = false;
            for (const auto& op : Operators)
                if (isDelim(m_tokens[i], op.c) && i + 1 < limit && isDelim(m_tokens[i + 1], '=')) {
                    item.match = op.match;
                    i += 2;
                    found = true;
                    break;
                }
            if (!found)
                return false;
        }
        skipWhitespace(i, limit);
        if (i >= limit || (m_tokens[i].type != TokenType::Ident && m_tokens[i].type != TokenType::String))
            return false;
        item.value = m_tokens[i++].value;
        skipWhitespace(i, limit);
        // A case flag ("i" or "s") is accepted and has no effect.
        if (i < limit && m_tokens[i].type == TokenType::Ident && m_tokens[i].value.size() == 1) {
            ++i;
            skipWhitespace(i, limit);
        }
        return i == limit;
    }

    static bool isLegacyPseudoElement(std::string_view name)
    {
        for (std::string_view known : { "before", "after", "first-line", "first-letter" })
            if (equalsIgnoringCase(name, known))
                return true;
        return false;
    }

    // One compound at i; false when there is none or it is malformed.
    bool parseCompound(std::size_t& i, std::size_t limit, int depth, std::vector<SimpleSelector>& items)
    {
        if (i < limit && (m_tokens[i].type == TokenType::Ident || isDelim(m_tokens[i], '*'))) {
            SimpleSelector tag;
            tag.match = SelectorMatch::Tag;
            tag.name = m_tokens[i].type == TokenType::Ident ? m_tokens[i].value : "*";
            items.push_back(std::move(tag));
            ++i;
            if (i < limit && isDelim(m_tokens[i], '|')) {
                error(i, "Namespaces are not supported in selectors");
                return false;
            }
        }
        while (i < limit) {
            const Token& token = m_tokens[i];
            SimpleSelector item;
            if (token.type == TokenType::Hash) {
                if (!token.hashIsId) {
                    error(i, "Invalid id selector '#" + token.value + "'");
                    return false;
                }
                item.match = SelectorMatch::Id;
                item.value = token.value;
                ++i;
            } else if (isDelim(token, '.')) {
                if (i + 1 >= limit || m_tokens[i + 1].type != TokenType::Ident) {
                    error(i, "Expected a class name after '.'");
                    return false;
                }
                item.match = SelectorMatch::Class;
                item.value = m_tokens[i + 1].value;
                i += 2;
            } else if (token.type == TokenType::LeftBracket) {
                const std::size_t close = findClose(i, limit, depth);
                if (close == limit || !parseAttribute(i + 1, close, item)) {
                    error(i, "Invalid attribute selector");
                    return false;
                }
                i = close + 1;
            } else if (token.type == TokenType::Colon) {
                ++i;
                bool element = false;
                if (i < limit && m_tokens[i].type == TokenType::Colon) {
                    element = true;
                    ++i;
                }
                if (i >= limit) {
                    error(i, "Expected a pseudo-class name after ':'");
                    return false;
                }
                const Token& name = m_tokens[i];
                if (name.type == TokenType::Ident) {
                    item.match = element || isLegacyPseudoElement(name.value) ? SelectorMatch::PseudoElement
                                                                              : SelectorMatch::PseudoClass;
                    item.value = name.value;
                    ++i;
                } else if (name.type == TokenType::Function) {
                    if (depth + 1 >= MaxNesting)
                        throw TooDeep {};
                    const std::size_t close = findClose(i, limit, depth);
                    if (close == limit) {
                        error(i, "Unclosed pseudo-class '" + name.value + "('");
                        return false;
                    }
                    item.match = element ? SelectorMatch::PseudoElement : SelectorMatch::PseudoClass;
                    item.value = name.value + "(";
                    if (!element && equalsIgnoringCase(name.value, "not")) {
                        auto inner = parseSelectorList(i + 1, close, depth + 1);
                        if (!inner)
                            return false;
                        item.selectorList = std::move(*inner);
                    } else {
                        item.argument = rawText(i + 1, close);
                    }
                    i = close + 1;
                } else {
                    error(i, "Expected a pseudo-class name after ':'");
                    return false;
                }
            } else {
                break;
            }
            items.push_back(std::move(item));
        }
        if (items.empty())
            error(i, "Expected a selector");
        return !items.empty();
    }

    std::optional<SelectorChain> parseChain(std::size_t begin, std::size_t limit, int depth)
    {
        trim(begin, limit);
        // Compounds left to right, and the relation that joins each to the one before it.
        std::vector<std::vector<SimpleSelector>> compounds;
        std::vector<SelectorRelation> relations;
        std::size_t i = begin;
        for (;;) {
            std::vector<SimpleSelector> compound;
            if (!parseCompound(i, limit, depth, compound))
                return std::nullopt;
            compounds.push_back(std::move(compound));
            const std::size_t beforeBlank = i;
            skipWhitespace(i, limit);
            if (i == limit)
                break;
            SelectorRelation relation = SelectorRelation::Descendant;
            if (isDelim(m_tokens[i], '>'))
                relation = SelectorRelation::Child;
            else if (isDelim(m_tokens[i], '+'))
                relation = SelectorRelation::DirectAdjacent;
            else if (isDelim(m_tokens[i], '~'))
                relation = SelectorRelation::IndirectAdjacent;
            else if (i == beforeBlank) {
                error(i, "Unexpected '" + std::string(m_tokens[i].raw) + "' in selector");
                return std::nullopt;
            }
            if (relation != SelectorRelation::Descendant) {
                ++i;
                skipWhitespace(i, limit);
            }
            relations.push_back(relation);
        }
        SelectorChain chain;
        for (std::size_t c = compounds.size(); c-- > 0;) {
            auto& compound = compounds[c];
            if (c > 0)
                compound.back().relation = relations[c - 1];
            for (auto& item : compound)
                chain.items.push_back(std::move(item));
        }
        return chain;
    }

    std::optional<SelectorList> parseSelectorList(std::size_t begin, std::size_t limit, int depth)
    {
        SelectorList list;
        std::size_t from = begin;
        for (;;) {
            const std::size_t comma
                = findTopLevel(from, limit, depth, [](const Token& t) { return t.type == TokenType::Comma; });
            auto chain = parseChain(from, comma, depth);
            if (!chain)
                return std::nullopt;
            list.push_back(std::move(*chain));
            if (comma == limit)
                return list;
            from = comma + 1;
        }
    }

    // ---- media lists ----

    bool parseMediaExpression(std::size_t& i, std::size_t limit, int depth, MediaQueryData& query)
    {
        if (i >= limit || m_tokens[i].type != TokenType::LeftParen)
            return false;
        const std::size_t close = findClose(i, limit, depth);
        if (close == limit)
            return false;
        std::size_t at = i + 1;
        std::size_t inner = close;
        trim(at, inner);
        if (at >= inner || m_tokens[at].type != TokenType::Ident)
            return false;
        MediaExpression expression;
        expression.feature = m_tokens[at++].value;
        skipWhitespace(at, inner);
        if (at < inner) {
            if (m_tokens[at].type != TokenType::Colon)
                return false;
            expression.value = rawText(at + 1, inner);
            if (expression.value->empty())
                return false;
        }
        query.expressions.push_back(std::move(expression));
        i = close + 1;
        return true;
    }

    bool parseMediaQuery(std::size_t begin, std::size_t limit, int depth, MediaQueryData& query)
    {
        std::size_t i = begin;
        trim(i, limit);
        if (i == limit)
            return false;
        if (m_tokens[i].type == TokenType::Ident) {
            std::size_t next = i + 1;
            skipWhitespace(next, limit);
            const bool restricted
                = equalsIgnoringCase(m_tokens[i].value, "not") || equalsIgnoringCase(m_tokens[i].value, "only");
            if (restricted && next < limit) {
                query.restrictor = equalsIgnoringCase(m_tokens[i].value, "not") ? MediaQueryData::Restrictor::Not
                                                                                : MediaQueryData::Restrictor::Only;
                i = next;
            }
            if (m_tokens[i].type == TokenType::Ident) {
                if (equalsIgnoringCase(m_tokens[i].value, "and"))
                    return false;
                query.mediaType = m_tokens[i].value;
                ++i;
                skipWhitespace(i, limit);
                if (i == limit)
                    return true;
                if (m_tokens[i].type != TokenType::Ident || !equalsIgnoringCase(m_tokens[i].value, "and"))
                    return false;
                ++i;
                skipWhitespace(i, limit);
            }
        }
        for (;;) {
            if (!parseMediaExpression(i, limit, depth, query))
                return false;
            skipWhitespace(i, limit);
            if (i == limit)
                return true;
            if (m_tokens[i].type != TokenType::Ident || !equalsIgnoringCase(m_tokens[i].value, "and"))
                return false;
            ++i;
            skipWhitespace(i, limit);
        }
    }

    MediaList parseMediaList(std::size_t begin, std::size_t limit, int depth)
    {
        MediaList list;
        std::size_t first = begin;
        std::size_t last = limit;
        trim(first, last);
        if (first == last)
            return list;
        std::size_t from = begin;
        for (;;) {
            const std::size_t comma
                = findTopLevel(from, limit, depth, [](const Token& t) { return t.type == TokenType::Comma; });
            MediaQueryData query;
            if (!parseMediaQuery(from, comma, depth, query)) {
                // A query that cannot be read matches nothing; the others of the list stand.
                error(from, "Invalid media query");
                query = MediaQueryData { MediaQueryData::Restrictor::Not, "all", {} };
            }
            list.push_back(std::move(query));
            if (comma == limit)
                return list;
            from = comma + 1;
        }
    }

    // ---- declarations and rules ----

    std::size_t nextSemicolon(std::size_t from, std::size_t limit, int depth)
    {
        return findTopLevel(from, limit, depth, [](const Token& t) { return t.type == TokenType::Semicolon; });
    }

    std::vector<Declaration> parseDeclarations(std::size_t begin, std::size_t limit, int depth)
    {
        std::vector<Declaration> declarations;
        std::size_t i = begin;
        while (i < limit) {
            const Token& token = m_tokens[i];
            if (token.type == TokenType::Whitespace || token.type == TokenType::Semicolon) {
                ++i;
                continue;
            }
            const std::size_t stop = nextSemicolon(i, limit, depth);
            if (token.type == TokenType::AtKeyword) {
                error(i, "Unexpected '@" + token.value + "' in declarations");
                i = findAtRuleEnd(i, limit, depth) + 1;
                continue;
            }
            std::size_t at = i + 1;
            skipWhitespace(at, stop);
            if (token.type != TokenType::Ident || at >= stop || m_tokens[at].type != TokenType::Colon) {
                error(i, "Invalid declaration");
                i = stop + 1;
                continue;
            }
            Declaration declaration;
            declaration.property = token.value;
            std::size_t valueBegin = at + 1;
            std::size_t valueEnd = stop;
            trim(valueBegin, valueEnd);
            // "!important" at the end.
            if (valueEnd > valueBegin && m_tokens[valueEnd - 1].type == TokenType::Ident
                && equalsIgnoringCase(m_tokens[valueEnd - 1].value, "important")) {
                std::size_t bang = valueEnd - 1;
                while (bang > valueBegin && m_tokens[bang - 1].type == TokenType::Whitespace)
                    --bang;
                if (bang > valueBegin && isDelim(m_tokens[bang - 1], '!')) {
                    declaration.important = true;
                    valueEnd = bang - 1;
                    trim(valueBegin, valueEnd);
                }
            }
            if (valueBegin == valueEnd) {
                error(i, "Empty value for '" + declaration.property + "'");
            } else if (parseValues(valueBegin, valueEnd, depth, declaration.values)) {
                declarations.push_back(std::move(declaration));
            }
            i = stop + 1;
        }
        return declarations;
    }

    // The index of the ";" or "}" that ends the at-rule at `at`, or limit.
    std::size_t findAtRuleEnd(std::size_t at, std::size_t limit, int depth)
    {
        const std::size_t stop = findTopLevel(at + 1, limit, depth,
            [](const Token& t) { return t.type == TokenType::Semicolon || t.type == TokenType::LeftBrace; });
        if (stop < limit && m_tokens[stop].type == TokenType::LeftBrace)
            return findClose(stop, limit, depth);
        return stop;
    }

    static Rule::Kind kindOf(std::string_view name)
    {
        static constexpr struct {
            std::string_view name;
            Rule::Kind kind;
        } Kinds[]
            = { { "media", Rule::Kind::Media }, { "font-face", Rule::Kind::FontFace }, { "page", Rule::Kind::Page },
                  { "keyframes", Rule::Kind::Keyframes }, { "-webkit-keyframes", Rule::Kind::Keyframes },
                  { "charset", Rule::Kind::Charset }, { "supports", Rule::Kind::Supports } };
        for (const auto& known : Kinds)
            if (equalsIgnoringCase(name, known.name))
                return known.kind;
        return Rule::Kind::Unknown;
    }

    void parseImport(std::size_t begin, std::size_t limit, int depth, ParsedStyleSheet& sheet)
    {
        std::size_t i = begin;
        skipWhitespace(i, limit);
        Import import;
        if (i < limit && (m_tokens[i].type == TokenType::String || m_tokens[i].type == TokenType::Url)) {
            import.href = m_tokens[i].value;
            ++i;
        } else if (i < limit && m_tokens[i].type == TokenType::Function
            && equalsIgnoringCase(m_tokens[i].value, "url")) {
            const std::size_t close = findClose(i, limit, depth);
            std::size_t at = i + 1;
            std::size_t inner = close;
            trim(at, inner);
            if (close == limit || inner != at + 1 || m_tokens[at].type != TokenType::String) {
                error(i, "Invalid @import");
                return;
            }
            import.href = m_tokens[at].value;
            i = close + 1;
        } else {
            error(begin, "Invalid @import");
            return;
        }
        import.media = parseMediaList(i, limit, depth);
        sheet.imports.push_back(std::move(import));
    }

    void parseRules(std::size_t begin, std::size_t limit, int depth, bool topLevel, ParsedStyleSheet& sheet,
        std::vector<Rule>& rules)
    {
        if (depth >= MaxNesting)
            throw TooDeep {};
        std::size_t i = begin;
        while (i < limit) {
            const Token& token = m_tokens[i];
            if (token.type == TokenType::Whitespace
                || (topLevel && (token.type == TokenType::CDO || token.type == TokenType::CDC))) {
                ++i;
                continue;
            }
            if (token.type == TokenType::AtKeyword) {
                const std::size_t stop = findTopLevel(i + 1, limit, depth,
                    [](const Token& t) { return t.type == TokenType::Semicolon || t.type == TokenType::LeftBrace; });
                const bool hasBlock = stop < limit && m_tokens[stop].type == TokenType::LeftBrace;
                const std::size_t blockEnd = hasBlock ? findClose(stop, limit, depth) : stop;
                if (equalsIgnoringCase(token.value, "import")) {
                    if (!topLevel || hasBlock || !rules.empty())
                        error(i, "Misplaced @import");
                    else
                        parseImport(i + 1, stop, depth, sheet);
                } else {
                    Rule rule;
                    rule.kind = kindOf(token.value);
                    rule.name = token.value;
                    if (rule.kind == Rule::Kind::Media) {
                        rule.media = parseMediaList(i + 1, stop, depth);
                        if (hasBlock)
                            parseRules(stop + 1, blockEnd, depth + 1, false, sheet, rule.rules);
                    } else if (hasBlock && (rule.kind == Rule::Kind::FontFace || rule.kind == Rule::Kind::Page)) {
                        rule.declarations = parseDeclarations(stop + 1, blockEnd, depth + 1);
                    }
                    if (rule.kind == Rule::Kind::Media && !hasBlock)
                        error(i, "@media without a block");
                    else
                        rules.push_back(std::move(rule));
                }
                i = blockEnd + 1;
                continue;
            }
            if (token.type == TokenType::RightBrace || token.type == TokenType::Semicolon) {
                error(i, "Unexpected '" + std::string(token.raw) + "'");
                ++i;
                continue;
            }
            const std::size_t open
                = findTopLevel(i, limit, depth, [](const Token& t) { return t.type == TokenType::LeftBrace; });
            if (open == limit) {
                error(i, "Rule without a block");
                return;
            }
            const std::size_t close = findClose(open, limit, depth);
            if (auto selectors = parseSelectorList(i, open, depth)) {
                Rule rule;
                rule.kind = Rule::Kind::Style;
                rule.selectors = std::move(*selectors);
                rule.declarations = parseDeclarations(open + 1, close, depth + 1);
                rules.push_back(std::move(rule));
            }
            i = close + 1;
        }
    }

    std::vector<Token> m_tokens;
    std::vector<ParseError> m_errors;
};

constexpr std::string_view TooLong = "Style text too long";
constexpr std::string_view NestedTooDeeply = "Style text nested too deeply";

} // namespace

std::optional<std::int64_t> Value::toInteger() const
{
    // 2^63 is exact as a double; anything at or past it does not fit.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

std::uint64_t SelectorChain::specificity() const
{
    std::uint64_t ids = 0;
    std::uint64_t classes = 0;
    std::uint64_t types = 0;
    for (const auto& item : items) {
        switch (item.match) {
        case SelectorMatch::Id:
            ++ids;
            break;
        case SelectorMatch::Tag:
            if (item.name != "*")
                ++types;
            break;
        case SelectorMatch::PseudoElement:
            ++types;
            break;
        default:
            ++classes;
            break;
        }
    }
    return std::min<std::uint64_t>(ids, 0xFF) << 16 | std::min<std::uint64_t>(classes, 0xFF) << 8
        | std::min<std::uint64_t>(types, 0xFF);
}

namespace {

// Every entry point refuses text over the length bound and turns a nesting overflow into an error line;
// parse fills the result, refused is called on either failure.
template <typename Result, typename Parse, typename Refused>
Result parseBounded(std::string_view text, Parse&& parse, Refused&& refused)
{
    Result result;
    if (text.size() > MaxInputLength) {
        refused(result);
        result.errors.push_back({ 0, std::string(TooLong) });
        return result;
    }
    SyntaxParser parser(text);
    try {
        parse(parser, result);
    } catch (const TooDeep&) {
        refused(result);
        parser.errors().push_back({ 0, std::string(NestedTooDeeply) });
    }
    result.errors = std::move(parser.errors());
    return result;
}

} // namespace

ParsedStyleSheet CSSSyntax::ParseStyleSheet(std::string_view text)
{
    return parseBounded<ParsedStyleSheet>(
        text, [](SyntaxParser& parser, ParsedStyleSheet& sheet) {
            parser.parseRules(0, parser.end(), 0, true, sheet, sheet.rules);
        },
        [](ParsedStyleSheet& sheet) {
            sheet.rules.clear();
            sheet.imports.clear();
            sheet.complete = false;
        });
}

ParsedSelectors CSSSyntax::ParseSelectors(std::string_view text)
{
    return parseBounded<ParsedSelectors>(
        text, [](SyntaxParser& parser, ParsedSelectors& result) {
            if (auto list = parser.parseSelectorList(0, parser.end(), 0))
                result.selectors = std::move(*list);
        },
        [](ParsedSelectors&) {});
}

ParsedValues CSSSyntax::ParseValues(std::string_view text)
{
    return parseBounded<ParsedValues>(
        text, [](SyntaxParser& parser, ParsedValues& result) {
            std::vector<Value> values;
            if (parser.parseValues(0, parser.end(), 0, values))
                result.values = std::move(values);
        },
        [](ParsedValues&) {});
}

ParsedMediaList CSSSyntax::ParseMediaList(std::string_view text)
{
    return parseBounded<ParsedMediaList>(
        text, [](SyntaxParser& parser, ParsedMediaList& result) {
            result.media = parser.parseMediaList(0, parser.end(), 0);
        },
        [](ParsedMediaList&) {});
}

} // namespace F2::core::css

#include "f2/core/html/Cursor.h"

#include <unordered_map>

#include "f2/core/html/Css.h"
#include "mv/utils/log/Logger.h"

namespace F2::html {

SystemCursor prevSystemCursor = 0;

namespace {

std::function<void(SystemCursor)>& handler()
{
    static std::function<void(SystemCursor)> installed;
    return installed;
}

void setSystemCursor(SystemCursor cursor)
{
    if (handler())
        handler()(cursor);
}

constexpr SystemCursor kArrow = 0;

} // namespace

void Cursor::readStyle(const std::string& keyword)
{
    using css::StyleValue;
    static const std::unordered_map<std::string, Type> STRING_TO_TYPE = {
        {StyleValue::AUTO, AUTO},
        {StyleValue::DEFAULT, DEFAULT},
        {StyleValue::POINTER, POINTER},
        {StyleValue::GRAB, GRAB},
        {StyleValue::GRABBING, GRABBING},
        {StyleValue::COL_RESIZE, COL_RESIZE},
        {StyleValue::ROW_RESIZE, ROW_RESIZE},
        {StyleValue::ALL_SCROLL, ALL_SCROLL},
        {StyleValue::INHERIT, INHERIT}};
    if (auto it = STRING_TO_TYPE.find(keyword); it != STRING_TO_TYPE.end())
        m_initial = it->second;
}

void Cursor::applyCursor(Type type)
{
    static const std::unordered_map<int, SystemCursor> CURSOR_TO_SYSTEM = {
        {DEFAULT, 0}, {POINTER, 3}, {GRAB, 1}, {GRABBING, 2}, {COL_RESIZE, 4}, {ROW_RESIZE, 5}, {ALL_SCROLL, 6}};
    if (type == AUTO)
        return;
    auto it = CURSOR_TO_SYSTEM.find(type);
    if (it == CURSOR_TO_SYSTEM.end()) {
        prevSystemCursor = kArrow;
        setSystemCursor(kArrow);
        GetLogger()->error("Unknown system cursor: {}", static_cast<int>(type));
        return;
    }
    prevSystemCursor = it->second;
    setSystemCursor(it->second);
}

void Cursor::restoreCursor() { setSystemCursor(prevSystemCursor); }

void Cursor::setSystemCursorHandler(std::function<void(SystemCursor)> newHandler)
{
    handler() = std::move(newHandler);
}

} // namespace F2::html

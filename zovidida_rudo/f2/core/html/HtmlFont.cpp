#include "f2/core/html/HtmlFont.h"

namespace F2::html {

namespace {

std::shared_ptr<HtmlFontManager>& installed()
{
    static std::shared_ptr<HtmlFontManager> manager;
    return manager;
}

} // namespace

std::shared_ptr<HtmlFontManager> getHtmlFontManager() { return installed(); }

void setHtmlFontManager(std::shared_ptr<HtmlFontManager> manager) { installed() = std::move(manager); }

} // namespace F2::html

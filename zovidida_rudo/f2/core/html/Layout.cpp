#include "f2/core/html/Layout.h"

namespace F2::html {

bool Layout::showHtmlErrors = false;

} // namespace F2::html

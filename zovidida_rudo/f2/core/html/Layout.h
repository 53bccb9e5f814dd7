#pragma once

namespace F2::html {

// The layout document. Only its process-wide error switch exists so far.
class Layout {
public:
    // When on, unsupported style properties, attributes and keywords are logged too.
    static bool showHtmlErrors;
};

} // namespace F2::html

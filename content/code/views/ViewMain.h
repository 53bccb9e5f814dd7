#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace F2 {

// The main view, as far as others read its layout: the widths of its bound elements, among
// them "pTopScroll" (the top bar's scroll area holding the chart tabs) and "bAddPlot".
class ViewMain {
public:
    float getElementWidth(std::string_view name) const;
    void setElementWidth(const std::string& name, float width);

    float getTopScrollWidth() const { return getElementWidth("pTopScroll"); }
    float getAddPlotWidth() const { return getElementWidth("bAddPlot"); }

private:
    mutable std::mutex m_lock;
    std::map<std::string, float, std::less<>> m_widths;
};

} // namespace F2

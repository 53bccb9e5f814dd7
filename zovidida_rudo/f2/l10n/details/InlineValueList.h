#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "f2/core/model/ModelValue.h"

namespace F2::l10n::details {

// Positional values of a format context. Messages rarely take more than a few values, and a
// context is built for every evaluation (plural branches build one each), so the first few
// live inline and the list costs no heap memory until it outgrows them.
class InlineValueList {
public:
    static constexpr std::size_t kInline = 4;

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }

    ModelValue& operator[](std::size_t i) noexcept { return i < kInline ? m_inline[i] : m_spill[i - kInline]; }
    const ModelValue& operator[](std::size_t i) const noexcept
    {
        return i < kInline ? m_inline[i] : m_spill[i - kInline];
    }

    void push_back(ModelValue value)
    {
        if (m_size < kInline)
            m_inline[m_size] = std::move(value);
        else
            m_spill.push_back(std::move(value));
        ++m_size;
    }

    void clear() noexcept
    {
        for (std::size_t i = 0; i < kInline && i < m_size; ++i)
            m_inline[i].reset();
        m_spill.clear();
        m_size = 0;
    }

private:
    std::array<ModelValue, kInline> m_inline;
    std::vector<ModelValue> m_spill;
    std::size_t m_size = 0;
};

} // namespace F2::l10n::details

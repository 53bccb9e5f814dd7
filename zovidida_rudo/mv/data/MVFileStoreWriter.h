#pragma once

#include <string>
#include <vector>

#include "mv/data/MVFileStoreFormat.h"

namespace F2 {

// Composes store files: items back to back in the order added, right after the directory.
// Used by the resource packer and by tests that need well-formed stores.
class MVFileStoreWriter {
public:
    explicit MVFileStoreWriter(MVFileStoreLayout layout = MVFileStoreLayout::WithMD5) : m_layout(layout) {}

    // False (with a reason in error) for a name that would not fit its field or be unreadable.
    bool addItem(std::string name, std::string data, std::string* error = nullptr);

    // The whole store; with sign the MD5 trailer follows. Empty with a reason when the
    // items do not fit the format's 32-bit sizes and offsets.
    bool compose(std::string& out, bool sign, std::string* error = nullptr) const;

    std::size_t itemCount() const { return m_items.size(); }

private:
    struct Entry {
        std::string name;
        std::string data;
    };

    MVFileStoreLayout m_layout;
    std::vector<Entry> m_items;
};

} // namespace F2

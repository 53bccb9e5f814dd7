// Resource archive reader: both entry layouts over arbitrary bytes. Oracle: every indexed
// item lies inside the input and reads back the same through each access path, and
// rewriting the items with the writer gives a store with the same items.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "mv/data/MVFileStore.h"
#include "mv/data/MVFileStoreWriter.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::map<std::string, std::string> contents(const F2::MVFileStore& store)
{
    std::map<std::string, std::string> out;
    for (const auto& [name, item] : store.items()) {
        auto stream = store.getFileStream(name);
        check(stream != nullptr);
        const auto data = stream->readAll<std::string>();
        check(data.size() == item.size);
        if (static_cast<std::int32_t>(item.size) > 0)
            check(store.loadFile(name).toStdString() == data);
        out.emplace(name, data);
    }
    return out;
}

void run(const unsigned char* bytes, std::size_t size, F2::MVFileStoreLayout layout)
{
    F2::MVFileStore store("fuzz", bytes, size, layout);
    store.checkSignature();
    const auto items = contents(store);
    for (const auto& [name, item] : store.items())
        check(std::uint64_t(item.offset) + item.size <= size && name.size() < F2::filestore::NameFieldLength);

    F2::MVFileStoreWriter writer(layout);
    for (const auto& [name, data] : items)
        check(writer.addItem(name, data));
    std::string rewritten;
    check(writer.compose(rewritten, true));
    F2::MVFileStore again("fuzz-again", rewritten.data(), rewritten.size(), layout);
    check(again.checkSignature());
    check(contents(again) == items);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy: a read one past the end is a heap overflow ASan reports.
    auto bytes = std::make_unique<unsigned char[]>(size ? size : 1);
    if (size)
        std::memcpy(bytes.get(), data, size);
    run(bytes.get(), size, F2::MVFileStoreLayout::WithMD5);
    run(bytes.get(), size, F2::MVFileStoreLayout::WithoutMD5);
    return 0;
}

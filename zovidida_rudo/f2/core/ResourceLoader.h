#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mv/data/MVDataSource.h"

namespace F2 {

enum class ResourceType : int {
    Layout = 0,
    Image = 1,
    Shader = 3,
    Script = 4,
    Text = 5,
    Unknown = 6,
};

// What the default resolver needs of the platform core: its resource archive (with any
// debug overrides the core applies).
class IResourceArchive {
public:
    virtual ~IResourceArchive() = default;
    virtual bool checkResource(const std::string& name) const = 0;
    virtual std::shared_ptr<MVDataSource> getResourceStream(const std::string& name) const = 0;
};

// A source of resources that claims some kinds with a priority.
class IResourceResolver {
public:
    virtual ~IResourceResolver() = default;
    virtual bool supportsResourceType(ResourceType type) const = 0;
    virtual int getPriority(ResourceType type) const = 0;
    virtual bool hasResource(ResourceType type, const std::string& name) const = 0;
    // Empty when it cannot deliver.
    virtual std::shared_ptr<MVDataSource> loadResourceData(ResourceType type, const std::string& name) const = 0;
};

// Answers requests for resources by name through an ordered set of resolvers: the one
// with the highest priority for the kind that has the resource delivers it; among equal
// priorities the earlier registered wins. The loader owns a default resolver (priority 0)
// over the core's archive and, for images only, files on disk.
//
// Threads: registration happens at start-up on the frame thread; lookups only read the set.
class ResourceLoader {
public:
    explicit ResourceLoader(const IResourceArchive* core);
    ~ResourceLoader();
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // Not owned; false when already registered.
    bool registerResolver(const IResourceResolver* resolver);
    // The last registered resolver takes the removed one's place.
    bool removeResolver(const IResourceResolver* resolver);

    ResourceType deduceResourceType(const std::string& name) const;
    const IResourceResolver* getResolver(ResourceType type, const std::string& name) const;

    bool hasResource(const std::string& name) const;
    bool hasResource(ResourceType type, const std::string& name) const;
    std::shared_ptr<MVDataSource> loadResource(const std::string& name) const;
    std::shared_ptr<MVDataSource> loadResource(ResourceType type, const std::string& name) const;

    // The whole resource as a text or byte container; empty when there is none.
    template <typename T>
    T loadResourceAs(const std::string& name) const
    {
        const auto source = loadResource(name);
        return source ? source->readAll<T>() : T();
    }

    const std::vector<const IResourceResolver*>& resolvers() const { return m_resolvers; }

private:
    class DefaultResolver;

    std::vector<const IResourceResolver*> m_resolvers;
    std::unique_ptr<DefaultResolver> m_defaultResolver;
};

// The process's loader, read through the installed platform core; null when there is none.
ResourceLoader* GetResourceLoader();
// Installed by the platform core that owns the loader; null removes it.
void SetResourceLoader(ResourceLoader* loader);

} // namespace F2

#include "f2/core/ResourceLoader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <unordered_map>

#include "mv/data/MVInputFileStream.h"
#include "mv/io/File.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

const std::unordered_map<std::string, ResourceType>& knownTypes()
{
    static const std::unordered_map<std::string, ResourceType> types = {
        {".vui", ResourceType::Layout},     {".png", ResourceType::Image},   {".jpg", ResourceType::Image},
        {".jpeg", ResourceType::Image},     {".ico", ResourceType::Image},   {".fshader", ResourceType::Shader},
        {".vshader", ResourceType::Shader}, {".lua", ResourceType::Script},  {".txt", ResourceType::Text},
    };
    return types;
}

std::atomic<ResourceLoader*> gLoader{nullptr};

} // namespace

class ResourceLoader::DefaultResolver : public IResourceResolver {
public:
    explicit DefaultResolver(const IResourceArchive* core) : m_core(core) {}

    bool supportsResourceType(ResourceType) const override { return true; }
    int getPriority(ResourceType) const override { return 0; }

    bool hasResource(ResourceType type, const std::string& name) const override
    {
        if (m_core && m_core->checkResource(name))
            return true;
        return type == ResourceType::Image && io::File::isExists(name);
    }

    std::shared_ptr<MVDataSource> loadResourceData(ResourceType type, const std::string& name) const override
    {
        if (m_core && m_core->checkResource(name))
            return m_core->getResourceStream(name);
        if (type == ResourceType::Image && io::File::isExists(name))
            return std::make_shared<MVInputFileStream>(name, 0, MVInputFileStream::WholeFile);
        GetLogger()->error("Failed to load resource '{}'", name);
        return nullptr;
    }

private:
    const IResourceArchive* m_core;
};

ResourceLoader::ResourceLoader(const IResourceArchive* core) : m_defaultResolver(std::make_unique<DefaultResolver>(core))
{
    registerResolver(m_defaultResolver.get());
}

ResourceLoader::~ResourceLoader()
{
    ResourceLoader* self = this;
    gLoader.compare_exchange_strong(self, nullptr);
}

bool ResourceLoader::registerResolver(const IResourceResolver* resolver)
{
    if (!resolver || std::find(m_resolvers.begin(), m_resolvers.end(), resolver) != m_resolvers.end())
        return false;
    m_resolvers.push_back(resolver);
    return true;
}

bool ResourceLoader::removeResolver(const IResourceResolver* resolver)
{
    const auto found = std::find(m_resolvers.begin(), m_resolvers.end(), resolver);
    if (found == m_resolvers.end())
        return false;
    *found = m_resolvers.back();
    m_resolvers.pop_back();
    return true;
}

ResourceType ResourceLoader::deduceResourceType(const std::string& name) const
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return ResourceType::Unknown;
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = knownTypes().find(extension);
    return found == knownTypes().end() ? ResourceType::Unknown : found->second;
}

const IResourceResolver* ResourceLoader::getResolver(ResourceType type, const std::string& name) const
{
    const IResourceResolver* best = nullptr;
    int bestPriority = INT_MIN;
    for (const IResourceResolver* resolver : m_resolvers) {
        if (!resolver->supportsResourceType(type))
            continue;
        const int priority = resolver->getPriority(type);
        // Only a resolver that would win is asked, so a costly lookup is skipped when a
        // higher-priority resolver already has the resource.
        if (priority > bestPriority && resolver->hasResource(type, name)) {
            best = resolver;
            bestPriority = priority;
        }
    }
    return best;
}

bool ResourceLoader::hasResource(const std::string& name) const
{
    return hasResource(deduceResourceType(name), name);
}

bool ResourceLoader::hasResource(ResourceType type, const std::string& name) const
{
    return getResolver(type, name) != nullptr;
}

std::shared_ptr<MVDataSource> ResourceLoader::loadResource(const std::string& name) const
{
    return loadResource(deduceResourceType(name), name);
}

std::shared_ptr<MVDataSource> ResourceLoader::loadResource(ResourceType type, const std::string& name) const
{
    const IResourceResolver* resolver = getResolver(type, name);
    return resolver ? resolver->loadResourceData(type, name) : nullptr;
}

ResourceLoader* GetResourceLoader()
{
    return gLoader.load();
}

void SetResourceLoader(ResourceLoader* loader)
{
    gLoader.store(loader);
}

} // namespace F2

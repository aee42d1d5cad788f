#include "artkit/ArtStore.h"

#include <vector>

namespace qx
{

ArtStore::ArtStore (const ArtSource& source)
{
    if (source.names == nullptr || source.count <= 0 || source.getResource == nullptr)
        return;

    struct Entry
    {
        const char* identifier;
        juce::String baseName, extension;
        int density;
    };

    std::vector<Entry> entries;
    entries.reserve ((size_t) source.count);

    for (int i = 0; i < source.count; ++i)
    {
        const char* identifier = source.names[i];

        if (identifier == nullptr)
            continue;

        Entry e{identifier, {}, {}, 1};

        if (parseResourceName (juce::String::fromUTF8 (identifier), e.baseName, e.density, e.extension))
            entries.push_back (std::move (e));
    }

    // Documents: every "common" first, then every "art"; table order within each group.
    for (const char* group : {"common", "art"})
    {
        for (auto& e : entries)
        {
            if (e.extension != "json" || e.baseName != group)
                continue;

            int size = 0;
            const char* bytes = source.getResource (e.identifier, size);

            if (bytes == nullptr || size <= 0)
                continue;

            juce::var parsed;

            if (juce::JSON::parse (juce::String::fromUTF8 (bytes, size), parsed).wasOk())
                docs.add (parsed); // keeps objects only
        }
    }

    // Images: slots point into the table; nothing is decoded here.
    for (auto& e : entries)
    {
        if (e.extension != "png")
            continue;

        int size = 0;
        const char* bytes = source.getResource (e.identifier, size);

        if (bytes == nullptr || size <= 0)
            continue;

        auto& image = images[e.baseName.toStdString()];

        if (image == nullptr)
            image = std::make_unique<ArtImage>();

        image->setSlot (e.density, bytes, size);
    }
}

ArtImage* ArtStore::image (const juce::String& name) const
{
    const auto it = images.find (name.toStdString());

    if (it == images.end() || ! it->second->isPresent())
        return nullptr;

    return it->second.get();
}

juce::int64 ArtStore::purgeImages()
{
    juce::int64 released = 0;

    for (auto& entry : images)
        released += entry.second->purge();

    return released;
}

//==============================================================================
std::shared_ptr<ArtStoreCache> ArtStoreCache::shared()
{
    // The process keeps only a weak reference: the cache dies with its last holder.
    // juce::SpinLock spins a few times, then yields the thread between tries.
    static juce::SpinLock sharedLock;
    static std::weak_ptr<ArtStoreCache> sharedCache;

    const juce::SpinLock::ScopedLockType hold (sharedLock);

    if (auto live = sharedCache.lock())
        return live;

    auto fresh = std::make_shared<ArtStoreCache>();
    sharedCache = fresh;
    return fresh;
}

ArtStore* ArtStoreCache::storeFor (const ArtSource& source)
{
    const juce::ScopedLock hold (lock);

    auto& store = stores[static_cast<const void*> (source.names)];

    // Built under the lock, so editors opening at once build it once.
    if (store == nullptr)
        store = std::make_unique<ArtStore> (source);

    return store.get();
}

} // namespace qx

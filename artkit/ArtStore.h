#pragma once

#include "artkit/ArtDocuments.h"
#include "artkit/ArtImage.h"
#include "artkit/ArtSource.h"

#include <map>
#include <memory>
#include <string>

namespace qx
{

/** Everything loaded from one ArtSource: the "common" and "art" JSON documents, and one ArtImage
    per base name of the table's PNG resources. Nothing is decoded at construction. */
class ArtStore
{
public:
    explicit ArtStore (const ArtSource& source);

    /** The present image of that name (case-sensitive), or null. */
    ArtImage* image (const juce::String& name) const;

    const ArtDocuments& documents() const noexcept { return docs; }

    /** Drops every decoded image; returns the bytes released. */
    juce::int64 purgeImages();

    int imageCount() const noexcept { return (int) images.size(); }

private:
    ArtDocuments docs;
    std::map<std::string, std::unique_ptr<ArtImage>> images; // byte order of the names

    JUCE_DECLARE_NON_COPYABLE (ArtStore)
};

/** The process-wide registry of stores, one per resource table. Editors hold it by shared pointer;
    the process keeps only a weak reference, so it lives exactly as long as some editor holds it. */
class ArtStoreCache
{
public:
    /** The live cache, or a new empty one when none lives. */
    static std::shared_ptr<ArtStoreCache> shared();

    /** The store of that table, built on first request. Valid while this cache lives. */
    ArtStore* storeFor (const ArtSource& source);

    ArtStoreCache() = default;

private:
    juce::CriticalSection lock;
    std::map<const void*, std::unique_ptr<ArtStore>> stores; // keyed by ArtSource::names

    JUCE_DECLARE_NON_COPYABLE (ArtStoreCache)
};

} // namespace qx

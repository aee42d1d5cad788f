// Proves the process-wide art cache: holders share one cache, one store per table and one decoded
// image per density; dropping the last holder frees everything and the next holder starts afresh;
// and editors opening on several threads at once still build each store once.
#include "TestArt.h"

#include "artkit/ArtStore.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using qxtest::MemoryTable;

// Both documents give "lamp", but with different values, so a look-up that returns 2 shows
// art_json won over common_json. The two panels differ in size, so a byte count tells which
// density was decoded.
void fillTable (MemoryTable& table)
{
    table.addText ("common_json", R"({ "frames": { "lamp": 3 } })")
        .addText ("art_json", R"({ "frames": { "lamp": 2 } })")
        .addPng ("panel1x_png", qxtest::solidImage (6, 4, juce::Colours::red))
        .addPng ("panel2x_png", qxtest::solidImage (12, 8, juce::Colours::blue));
}

TEST (ArtStoreCache, HoldersShareStoreAndDecodedImages)
{
    MemoryTable table, other;
    fillTable (table);
    fillTable (other);

    auto first = qx::ArtStoreCache::shared();
    auto second = qx::ArtStoreCache::shared();
    ASSERT_EQ (first, second);

    // The store pointer is raw and lives only as long as the cache, so a holder must stay in scope
    // while it is used.
    auto* store = first->storeFor (table.source());
    EXPECT_EQ (second->storeFor (table.source()), store);
    EXPECT_NE (first->storeFor (other.source()), store); // another table, another store
    EXPECT_EQ (table.fetches ("art_json"), 1);           // parsed once

    const auto& a = store->image ("panel")->imageFor (2.0f);
    const auto& b = second->storeFor (table.source())->image ("panel")->imageFor (2.0f);
    EXPECT_EQ (a.getPixelData(), b.getPixelData()); // one decoded copy
    EXPECT_EQ (store->documents().frames ("lamp", 0), 2);

    // Only density 2 was decoded above: 12 x 8 pixels at 4 bytes each is 384. A decoded density 1
    // would add 6 * 4 * 4 = 96.
    EXPECT_EQ (store->purgeImages(), 12 * 8 * 4);
    EXPECT_EQ (store->purgeImages(), 0);
}

TEST (ArtStoreCache, LastHolderFreesAndNextRebuilds)
{
    MemoryTable table;
    fillTable (table);

    // A weak pointer can watch the cache without counting as a holder.
    std::weak_ptr<qx::ArtStoreCache> watch;
    {
        auto holder = qx::ArtStoreCache::shared();
        watch = holder;
        auto* store = holder->storeFor (table.source());
        ASSERT_TRUE (store->image ("panel")->imageFor (1.0f).isValid());

        auto again = qx::ArtStoreCache::shared();
        again.reset();
        EXPECT_FALSE (watch.expired()); // one holder is left
    }
    EXPECT_TRUE (watch.expired()); // the process keeps no strong reference

    auto fresh = qx::ArtStoreCache::shared();
    auto* rebuilt = fresh->storeFor (table.source());
    // The fetch counter belongs to the table, which outlives both caches, so one build in each
    // gives 2.
    EXPECT_EQ (table.fetches ("art_json"), 2); // built from scratch
    // slot() only looks; imageFor() would decode here and hide whether the old image had survived.
    EXPECT_FALSE (rebuilt->image ("panel")->slot (1).image.isValid());
}

TEST (ArtStoreCache, NullNamesGivesOneEmptyStore)
{
    auto cache = qx::ArtStoreCache::shared();
    auto* store = cache->storeFor (qx::ArtSource{});
    ASSERT_NE (store, nullptr);
    EXPECT_EQ (store->documents().size(), 0);
    EXPECT_EQ (store->image ("panel"), nullptr);
    EXPECT_EQ (cache->storeFor (qx::ArtSource{}), store);
}

TEST (ArtStoreCache, ConcurrentOpeningBuildsEachStoreOnce)
{
    MemoryTable tableA, tableB;
    fillTable (tableA);
    fillTable (tableB);
    const auto sourceA = tableA.source(), sourceB = tableB.source();

    constexpr int threads = 8;
    // Sized up front so each thread writes only its own element and needs no lock. The pointers
    // kept here also hold the cache alive for the checks after the join.
    std::vector<std::shared_ptr<qx::ArtStoreCache>> caches (threads);
    std::vector<qx::ArtStore*> storesA (threads), storesB (threads);
    std::atomic<bool> go{false};

    {
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i)
            pool.emplace_back (
                [&, i]
                {
                    while (! go.load())
                        std::this_thread::yield();
                    caches[(size_t) i] = qx::ArtStoreCache::shared();
                    // Even threads open A first and odd ones B first, so both stores are
                    // contended. storesA therefore means "opened first": storesA[1] is B's store.
                    storesA[(size_t) i] = caches[(size_t) i]->storeFor (i % 2 == 0 ? sourceA : sourceB);
                    storesB[(size_t) i] = caches[(size_t) i]->storeFor (i % 2 == 0 ? sourceB : sourceA);
                });
        go = true;
        for (auto& t : pool)
            t.join();
    }

    for (int i = 0; i < threads; ++i)
    {
        EXPECT_EQ (caches[(size_t) i], caches[0]);
        // Undoes the swap: for i = 1, A's store is in storesB[1].
        auto* a = i % 2 == 0 ? storesA[(size_t) i] : storesB[(size_t) i];
        auto* b = i % 2 == 0 ? storesB[(size_t) i] : storesA[(size_t) i];
        EXPECT_EQ (a, caches[0]->storeFor (sourceA));
        EXPECT_EQ (b, caches[0]->storeFor (sourceB));
    }

    // Eight threads and eight checks in the loop asked for each table's store, 16 requests in all,
    // yet its document was fetched once.
    EXPECT_EQ (tableA.fetches ("common_json"), 1);
    EXPECT_EQ (tableB.fetches ("common_json"), 1);
}
} // namespace

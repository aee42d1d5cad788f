// Instance churn as a busy session makes it: a pool of 64 instances of the built plug-in, the oldest
// replaced each round, created on the host's message thread and destroyed there or (LV2) on another
// host thread, while audio threads keep processing and automating the others, sessions are saved
// and recalled, and the plug-in's own message thread runs. The process must not crash and every
// block must come out clean. The run lasts SLANTWELL_CHURN_SECONDS (60 by default).
#include "PluginHost.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using namespace plugin_host;

constexpr int poolSize = 64;
constexpr int audioThreads = 3;
constexpr int block = 64;
constexpr double rate = 48000.0;

double churnSeconds()
{
    if (const char* s = std::getenv ("SLANTWELL_CHURN_SECONDS"))
        return juce::jmax (1.0, std::atof (s));
    return 60.0;
}

struct Slot
{
    std::mutex m;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Destroys instances handed to it on a thread of its own, as hosts that tear down off the UI do,
// holding the host's lifetime lock while it does.
class Disposer
{
public:
    explicit Disposer (std::mutex& lifetimeLock)
        : lifetime (lifetimeLock), thread (
                                       [this]
                                       {
                                           std::unique_lock<std::mutex> l (m);
                                           for (;;)
                                           {
                                               cv.wait (l, [this] { return stop || ! queue.empty(); });
                                               if (queue.empty())
                                                   return;
                                               auto doomed = std::move (queue.front());
                                               queue.pop_front();
                                               l.unlock();
                                               {
                                                   const std::lock_guard<std::mutex> held (lifetime);
                                                   doomed.reset();
                                               }
                                               l.lock();
                                           }
                                       })
    {
    }

    ~Disposer()
    {
        {
            const std::lock_guard<std::mutex> l (m);
            stop = true;
        }
        cv.notify_one();
        thread.join();
    }

    void dispose (std::unique_ptr<juce::AudioPluginInstance> p)
    {
        {
            const std::lock_guard<std::mutex> l (m);
            queue.push_back (std::move (p));
        }
        cv.notify_one();
    }

private:
    std::mutex& lifetime;
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::unique_ptr<juce::AudioPluginInstance>> queue;
    bool stop = false;
    std::thread thread;
};

class InstanceChurn : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (InstanceChurn, PoolWithTheOldestReplacedWhileOthersProcess)
{
    const auto format = GetParam();
    // VST3 creates and destroys instances on the host's UI thread only (JUCE's VST3 hosting waits
    // on that thread when an instance is released elsewhere); LV2 hosts may tear down anywhere.
    const bool tearDownElsewhere = format == Format::lv2;
    // LV2's threading rules let no two instantiation-class calls (instantiate, cleanup, activate,
    // state restore) run at once, even on different instances, and lilv's count of the open library
    // is not thread-safe: a host that frees on one thread while it instantiates on another makes
    // lilv close the plug-in's library under live instances. So this host, tearing down on two
    // threads, makes those calls one at a time.
    std::mutex lifetime;
    auto create = [&] (unsigned seed)
    {
        const std::lock_guard<std::mutex> held (lifetime);
        auto p = host().load (format, rate, block);
        if (p != nullptr)
        {
            p->prepareToPlay (rate, block);
            tiltParameterOf (*p)->setValueNotifyingHost ((float) (seed % 9) / 8.0f);
        }
        return p;
    };

    std::vector<Slot> pool (poolSize);
    for (int i = 0; i < poolSize; ++i)
    {
        pool[(size_t) i].instance = create ((unsigned) i);
        ASSERT_NE (pool[(size_t) i].instance, nullptr);
    }

    std::atomic<bool> stop{false};
    std::atomic<bool> clean{true};
    std::atomic<long> blocks{0};
    std::vector<std::thread> audio;
    for (int t = 0; t < audioThreads; ++t)
        audio.emplace_back (
            [&, t]
            {
                const auto signal = makeSignal (block, rate, (unsigned) t);
                juce::AudioBuffer<float> work (2, block);
                juce::MidiBuffer midi;
                unsigned step = 0;
                while (! stop.load())
                {
                    ++step;
                    for (int i = t; i < poolSize; i += audioThreads)
                    {
                        std::unique_lock<std::mutex> l (pool[(size_t) i].m, std::try_to_lock);
                        if (! l.owns_lock() || pool[(size_t) i].instance == nullptr)
                            continue;
                        work.makeCopyOf (signal, true);
                        auto& p = *pool[(size_t) i].instance;
                        tiltParameterOf (p)->setValue ((float) ((step + (unsigned) i) % 17) /
                                                       16.0f); // automation
                        p.processBlock (work, midi);
                        if (! isClean (work))
                            clean = false;
                        blocks.fetch_add (1, std::memory_order_relaxed);
                    }
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
            });

    long rounds = 0;
    {
        Disposer disposer (lifetime);
        juce::MemoryBlock state;
        const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * churnSeconds();
        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            auto fresh = create ((unsigned) rounds);
            ASSERT_NE (fresh, nullptr) << "round " << rounds;
            auto& oldest = pool[(size_t) (rounds % poolSize)];
            {
                const std::lock_guard<std::mutex> l (oldest.m);
                std::swap (oldest.instance, fresh);
            }
            if (tearDownElsewhere && rounds % 2 == 1)
                disposer.dispose (std::move (fresh));
            else
            {
                const std::lock_guard<std::mutex> held (lifetime);
                fresh.reset();
            }

            // Session saves and recalls on a neighbour that keeps processing.
            auto& neighbour = pool[(size_t) ((rounds + poolSize / 2) % poolSize)];
            const std::lock_guard<std::mutex> held (lifetime);
            neighbour.instance->getStateInformation (state);
            neighbour.instance->setStateInformation (state.getData(), (int) state.getSize());
            ++rounds;
        }
    }

    stop = true;
    for (auto& t : audio)
        t.join();
    for (auto& s : pool)
        s.instance.reset();

    std::cout << nameOf (format) << ": " << rounds << " rounds, " << blocks.load() << " blocks in "
              << churnSeconds() << " s" << std::endl;
    EXPECT_TRUE (clean.load());
    EXPECT_GE (rounds, (long) poolSize) << "every instance of the first pool must have been replaced";
    EXPECT_GT (blocks.load(), 100L * poolSize);
}

INSTANTIATE_TEST_SUITE_P (Formats, InstanceChurn, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (nameOf (info.param)); });

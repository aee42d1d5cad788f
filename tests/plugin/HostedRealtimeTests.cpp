// The audio thread through the built plug-ins, wrapper and processor together, under the allocation
// guard over blocks of many sizes with automation and analysis blocks. The VST3 is driven through
// its own IAudioProcessor, as a host's audio thread calls it, so only the plug-in's code is
// counted: no allocation or free, and one lock per call, the processor's callback lock that the
// wrapper takes (uncontended unless a host suspends processing); a call that carries automation
// also passes through JUCE's locked parameter-listener lists. The LV2 runs under JUCE's hosting:
// no allocation or free.
#include "PluginHost.h"
#include "tests/support/AllocationGuard.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

namespace
{
using namespace plugin_host;
using testing_support::AllocationCounts;
using testing_support::ScopedAllocationGuard;
namespace Vst = Steinberg::Vst;

const int blockSizes[] = {1, 7, 8, 64, 250, 512, 513, 1024, 3};
constexpr int prepared = 1024;

// One automation point for one parameter, or none: the host side of a process call's changes.
class OnePointChanges : public Vst::IParameterChanges, public Vst::IParamValueQueue
{
public:
    void set (Vst::ParamID id, double value)
    {
        paramId = id;
        pointValue = value;
        count = 1;
    }
    void clear() { count = 0; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index < count ? this : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return paramId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset,
                                            Vst::ParamValue& value) override
    {
        if (index != 0)
            return Steinberg::kResultFalse;
        offset = 0;
        value = pointValue;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

    // Lives on the test's stack: no reference counting, no other interfaces.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Vst::ParamID paramId = 0;
    double pointValue = 0.0;
    Steinberg::int32 count = 0;
};

void add (AllocationCounts& total, const AllocationCounts& c)
{
    total.allocations += c.allocations;
    total.frees += c.frees;
    total.locks += c.locks;
}
} // namespace

TEST (HostedRealtime, Vst3ProcessAllocatesNothingAndLocksOnlyTheCallbackLock)
{
    for (double rate : {44100.0, 96000.0})
    {
        auto p = host().load (Format::vst3, rate, prepared);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, prepared); // setupProcessing, setActive and setProcessing, as a host does

        struct : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                component = client.getIComponentPtr();
            }
            Vst::IComponent* component = nullptr;
        } visitor;
        p->getExtensions (visitor);
        auto* component = visitor.component;
        ASSERT_NE (component, nullptr);
        Vst::IAudioProcessor* processor = nullptr;
        ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor),
                   Steinberg::kResultOk);
        auto* tilt = dynamic_cast<juce::HostedAudioProcessorParameter*> (tiltParameterOf (*p));
        ASSERT_NE (tilt, nullptr);
        const auto tiltId = (Vst::ParamID) tilt->getParameterID().getLargeIntValue();

        auto signal = makeSignal (prepared, rate, 3);
        float* channels[2] = {signal.getWritePointer (0), signal.getWritePointer (1)};
        Vst::AudioBusBuffers in, out;
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = channels; // in place, as many hosts do
        OnePointChanges changes;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = &changes;

        AllocationCounts plain, automated;
        int plainCalls = 0;
        double lastAutomation = 0.5;
        const int total = (int) (rate * 1.5); // several analysis hops
        for (int done = 0, k = 0; done < total; ++k)
        {
            data.numSamples = blockSizes[k % 9];
            const bool automation = k % 37 == 0;
            if (automation)
                changes.set (tiltId, lastAutomation = (double) (k % 5) / 4.0);
            else
                changes.clear();
            {
                ScopedAllocationGuard guard;
                EXPECT_EQ (processor->process (data), Steinberg::kResultTrue);
                add (automation ? automated : plain, guard.counts());
            }
            plainCalls += automation ? 0 : 1;
            done += data.numSamples;
        }
        processor->release();

        for (const auto* c : {&plain, &automated})
        {
            EXPECT_EQ (c->allocations, 0u) << rate << " Hz";
            EXPECT_EQ (c->frees, 0u) << rate << " Hz";
        }
        EXPECT_EQ (plain.locks, (size_t) plainCalls) << rate << " Hz";
        EXPECT_TRUE (isClean (signal));
        EXPECT_FLOAT_EQ (savedVst3Tilt (*p), (float) (4.0 * lastAutomation - 2.0))
            << "the automation arrives";
    }
}

TEST (HostedRealtime, Lv2RunAllocatesNothing)
{
    for (double rate : {44100.0, 96000.0})
    {
        auto p = host().load (Format::lv2, rate, prepared);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, prepared);
        auto* tilt = tiltParameterOf (*p);
        auto signal = makeSignal (prepared, rate, 3);
        juce::MidiBuffer midi;

        AllocationCounts counts;
        const int total = (int) (rate * 1.5);
        for (int done = 0, k = 0; done < total; ++k)
        {
            const int n = blockSizes[k % 9];
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), 2, 0, n);
            if (k % 37 == 0) // automation, delivered with the next run
                tilt->setValueNotifyingHost ((float) (k % 5) / 4.0f);
            {
                ScopedAllocationGuard guard;
                p->processBlock (view, midi);
                add (counts, guard.counts());
            }
            done += n;
        }
        EXPECT_EQ (counts.allocations, 0u) << rate << " Hz";
        EXPECT_EQ (counts.frees, 0u) << rate << " Hz";
        EXPECT_TRUE (isClean (signal));
    }
}

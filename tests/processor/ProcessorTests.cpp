// The processor's contract with the host: layouts, the tilt parameter and its text, the order of
// the block steps (surplus channels, clamping, engine), and the values published to the editor.
#include "ProcessorFixture.h"
#include "processor/FiniteParameter.h"
#include "tests/support/SavedState.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Builds a layout with exactly one input and one output bus. A disabled set still adds a bus, one
// with zero channels, so the disabled cases below test an input without channels, not a missing
// bus.
juce::AudioProcessor::BusesLayout layoutOf (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (Processor, AcceptsOnlyMatchingMonoOrStereo)
{
    SlantwellProcessor p;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Equal sets alone are not enough: the last three rows match on both sides and are still
    // refused, because only mono and stereo are accepted.
    const Case cases[] = {
        {Set::mono(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::disabled(), Set::stereo(), false},
        {Set::disabled(), Set::mono(), false},
        {Set::createLCR(), Set::createLCR(), false},
        {Set::quadraphonic(), Set::quadraphonic(), false},
        {Set::create5point1(), Set::create5point1(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (Processor, TiltParameterAsTheHostSeesIt)
{
    SlantwellProcessor p;
    ASSERT_EQ (p.getParameters().size(), 1);
    auto* param = dynamic_cast<FiniteParameter*> (p.parameters.getParameter ("tilt"));
    // Stops the test here on a failed cast, since the lines below dereference param.
    ASSERT_NE (param, nullptr);
    // The same object through the host's base interface, which works in normalised values from 0
    // to 1, while param itself speaks in dB/oct.
    juce::AudioProcessorParameter& hostView = *param;
    EXPECT_EQ (param->getName (64), "Tilt");
    EXPECT_EQ (param->getLabel(), "dB/oct");
    EXPECT_EQ (param->getNormalisableRange().start, -2.0f);
    EXPECT_EQ (param->getNormalisableRange().end, 2.0f);
    EXPECT_FLOAT_EQ (param->getNormalisableRange().interval, 0.01f);
    EXPECT_FLOAT_EQ (param->get(), 0.0f);
    // The default of 0 dB/oct lies in the middle of the range: (0 + 2) / 4 = 0.5.
    EXPECT_EQ (hostView.getDefaultValue(), 0.5f);
    // The 0.01 interval would make 401 values from -2 to 2, but the host is told the default step
    // count, so it does not treat the parameter as a stepped one.
    EXPECT_EQ (hostView.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps()) << "continuous";
    EXPECT_FALSE (hostView.isDiscrete());
    EXPECT_TRUE (param->isAutomatable());
    EXPECT_EQ (p.getName(), "Slantwell");

    // onGrid: the value is a 0.01 step, so the host's normalised view shows the same text.
    struct Case
    {
        float value;
        const char* text;
        bool onGrid;
    };
    // The last rows pin the rounding. -0.004 becomes zero and must lose its minus sign. 0.005f is
    // stored slightly below 0.005, so it rounds down to "0.00", while 0.0051 is past the half and
    // gives "+0.01".
    const Case cases[] = {{0.0f, "0.00", true},     {1.25f, "+1.25", true},  {-0.4f, "-0.40", true},
                          {2.0f, "+2.00", true},    {-2.0f, "-2.00", true},  {0.004f, "0.00", false},
                          {-0.004f, "0.00", false}, {0.005f, "0.00", false}, {0.0051f, "+0.01", false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (SlantwellProcessor::tiltToText (c.value, 2), c.text) << c.value;
        if (c.onGrid)
            EXPECT_EQ (hostView.getText (param->convertTo0to1 (c.value), 64), c.text) << c.value;
    }
    // The way back from text: "+1.25" is parsed with its sign to (1.25 + 2) / 4 = 0.8125
    // normalised, which converts to 1.25 again.
    EXPECT_NEAR (param->convertFrom0to1 (hostView.getValueForText ("+1.25")), 1.25f, 1e-6f);
}

// A host may hand the parameter NaN or an infinity (JUCE's wrappers pass automation and edits on
// as they come): the parameter keeps its previous value, so the audio, the editor and the saved
// session only ever see a number. Finite values beyond the range are clamped as before.
TEST (Processor, NonFiniteValueFromTheHostLeavesThePreviousValue)
{
    SlantwellProcessor p;
    setTilt (p, -1.25f);
    auto& param = tiltParameter (p);
    // A NaN compares false with everything, so a plain range clamp cannot be relied on to stop it.
    // Each bad value goes in by direct set, by notifying set and inside a gesture.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
    {
        param.setValue (bad);              // as a wrapper applies automation
        param.setValueNotifyingHost (bad); // as an edit from a host or a control
        param.beginChangeGesture();
        param.setValueNotifyingHost (bad);
        param.endChangeGesture();
        // Two copies of the value are checked: the parameter's own, and the atomic of the
        // parameter tree on the next line. Both must still hold -1.25.
        EXPECT_FLOAT_EQ (tiltOf (p), -1.25f) << bad;
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (SlantwellProcessor::tiltId)->load(), -1.25f)
            << bad;
    }
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto text = testing_support::stateText (saved);
    EXPECT_TRUE (text.contains ("value=\"-1.25\"")) << text;

    // setValue takes normalised values, so 7.0 means beyond the top of 0 to 1 and lands on +2
    // dB/oct. In the same way -0.5 lands on -2, not on -0.5 dB/oct.
    param.setValue (7.0f);
    EXPECT_FLOAT_EQ (tiltOf (p), 2.0f);
    param.setValue (-0.5f);
    EXPECT_FLOAT_EQ (tiltOf (p), -2.0f);
}

TEST (Processor, TiltZeroPassesInputExceptNonFinite)
{
    auto p = makeProcessor (2);
    auto in = makeSignal (2, 9000, 48000.0);
    // The bad samples sit far apart and in both channels. Each may change only its own sample to
    // 0; the exact comparison below fails if one disturbs a later sample or the other channel.
    in.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    in.setSample (1, 4000, std::numeric_limits<float>::infinity());
    in.setSample (0, 7000, -std::numeric_limits<float>::infinity());
    const auto out = render (*p, in, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
        {
            const float x = in.getSample (c, i);
            const float expected = std::isfinite (x) ? x : 0.0f;
            ASSERT_EQ (out.getSample (c, i), expected) << "channel " << c << " sample " << i;
        }
}

TEST (Processor, SurplusChannelsComeOutSilent)
{
    auto p = makeProcessor (2);
    setTilt (*p, 1.0f);
    auto buffer = makeSignal (3, 512, 48000.0);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (2, 0, 512), 0.0f);
    // Without this check, a processor that silenced the whole buffer would pass too.
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);

    // A mono layout filters channel 0 alone and silences channel 1.
    auto mono = makeProcessor (1);
    auto two = makeSignal (2, 512, 48000.0);
    // processBlock works in place, so the input is copied first for the comparison.
    const auto dry = two;
    mono->processBlock (two, midi);
    EXPECT_EQ (two.getMagnitude (1, 0, 512), 0.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (two.getSample (0, i), dry.getSample (0, i));
}

TEST (Processor, OutOfRangeOrNaNParameterIsClampedBeforeTheEngine)
{
    const auto in = makeSignal (2, 4096, 48000.0);
    struct Case
    {
        float raw;
        double engineTilt;
    };
    const Case cases[] = {{5.0f, 2.0}, {-7.0f, -2.0}, {std::numeric_limits<float>::quiet_NaN(), 0.0}};
    for (const auto& c : cases)
    {
        SlantwellProcessor p;
        // Writes straight to the atomic, past the parameter's own range and finite checks, so that
        // the processor's clamp is what is tested. It is stored before prepareToPlay so that the
        // engine starts at the clamped tilt without a ramp, like the reference below.
        p.parameters.getRawParameterValue ("tilt")->store (c.raw);
        p.setRateAndBufferSizeDetails (48000.0, 512);
        p.prepareToPlay (48000.0, 512);
        const auto out = render (p, in, 512);

        TiltEngine reference;
        reference.prepare (48000.0);
        reference.setTiltImmediate (c.engineTilt);
        juce::AudioBuffer<float> expected (in);
        // The reference runs all 4096 samples in one call while the processor is rendered with a
        // block size of 512, so exact equality also requires that block borders leave no trace in
        // the output.
        reference.process (expected.getArrayOfWritePointers(), 2, expected.getNumSamples());

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i))
                    << "raw " << c.raw << " sample " << i;
    }
}

TEST (Processor, AutomatedJumpIsRampedNotStepped)
{
    auto p = makeProcessor (1);
    setTilt (*p, -2.0f);
    p->prepareToPlay (48000.0, 512); // start at -2 with no ramp
    // With a constant input, any change between neighbouring output samples comes from the gain
    // alone.
    juce::AudioBuffer<float> dc (1, 4800);
    dc.clear();
    for (int i = 0; i < 4800; ++i)
        dc.setSample (0, i, 0.25f);
    const auto settled = render (*p, dc, 64);
    setTilt (*p, 2.0f);
    const auto out = render (*p, dc, 64);
    // 50 ms ramp: the gain moves in small steps, never jumping from the -2 to the +2 level.
    float largestStep = 0.0f;
    // 2400 samples are 50 ms at 48 kHz, the whole length of the ramp.
    for (int i = 1; i < 2400; ++i)
        largestStep = juce::jmax (largestStep, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
    const float span = std::abs (settled.getSample (0, 4799) - out.getSample (0, 4799));
    EXPECT_GT (span, 0.1f);
    // A ramp over 2400 samples moves by about span / 2400 each time, well under the limit. A gain
    // updated once per 64-sample block would take about 38 steps of roughly span / 38 and fail, as
    // would a single jump.
    EXPECT_LT (largestStep, span / 100.0f);
}

TEST (Processor, OutputLevelIsRaisedByBlocksAndTakenByTheReader)
{
    auto p = makeProcessor (2);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> sine (2, 4800);
    // A full-scale 1 kHz sine has 48 samples per period at 48 kHz, so 4800 samples hold 100 whole
    // periods and the RMS is 1 / sqrt(2).
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4800; ++i)
            sine.setSample (c, i, (float) std::sin (2.0 * M_PI * 1000.0 * i / 48000.0));

    const int before = p->blockCounter.load();
    p->processBlock (sine, midi);
    EXPECT_EQ (p->blockCounter.load(), before + 1);
    EXPECT_NEAR (p->outputLevel.load(), 1.0 / std::sqrt (2.0), 1e-4);

    juce::AudioBuffer<float> silent (2, 512);
    silent.clear();
    p->processBlock (silent, midi);
    EXPECT_NEAR (p->outputLevel.load(), 1.0 / std::sqrt (2.0), 1e-4) << "a silent block must not lower it";

    // The exchange reads and clears in one atomic step, so a level raised by a block between the
    // two cannot be lost. With no block in between, the second read finds 0.
    const float first = p->outputLevel.exchange (0.0f);
    const float second = p->outputLevel.exchange (0.0f);
    EXPECT_NEAR (first, 0.70710678f, 1e-4f);
    EXPECT_EQ (second, 0.0f);
}

TEST (Processor, OutputLevelIsExactlyTheLargestChannelRmsOfTheOutput)
{
    // The level is summed as the engine writes its output; it must be the very number the definition
    // gives from the output buffer (squares in single precision, summed in double), for filtered
    // stereo and mono blocks of odd sizes and for a block that arrives before prepare.
    struct Case
    {
        int channels, samples;
        bool prepared;
    };
    for (const Case k : {Case{2, 513, true}, Case{1, 77, true}, Case{2, 256, false}})
    {
        std::unique_ptr<SlantwellProcessor> p = k.prepared ? makeProcessor (k.channels) : nullptr;
        // The unprepared case gets a processor on which prepareToPlay was not called.
        if (p == nullptr)
            p = std::make_unique<SlantwellProcessor>();
        setTilt (*p, 1.5f);
        juce::MidiBuffer midi;
        auto buffer = makeSignal (k.channels, k.samples, 48000.0);
        if (k.channels > 1)
            buffer.applyGain (1, 0, k.samples, 0.5f); // channels of different levels
        // Blocks only raise the level, so it must start from 0 to show this block's value.
        p->outputLevel.store (0.0f);
        p->processBlock (buffer, midi);
        float expected = 0.0f;
        for (int c = 0; c < k.channels; ++c)
        {
            double sum = 0.0;
            // The product is formed in float and only then widened. Casting the factors first
            // would change the last bits and break the exact comparison below.
            for (int i = 0; i < k.samples; ++i)
                sum += (double) (buffer.getSample (c, i) * buffer.getSample (c, i));
            expected = juce::jmax (expected, (float) std::sqrt (sum / k.samples));
        }
        // Rules out a pass in which both sides are merely 0.
        EXPECT_GT (expected, 0.0f);
        EXPECT_EQ (p->outputLevel.load(), expected)
            << k.channels << " channel(s), " << k.samples << " samples";
    }
}

TEST (Processor, BlocksBeforePreparePassThroughAndStillCount)
{
    SlantwellProcessor p;
    auto in = makeSignal (2, 256, 48000.0);
    auto buffer = in;
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (c, i), in.getSample (c, i));
    EXPECT_EQ (p.blockCounter.load(), 1);
    EXPECT_GT (p.outputLevel.load(), 0.0f);
}

TEST (Processor, OddBlocksDoNotCrashOrProduceNonFinite)
{
    // One processor takes all the blocks in turn, so state damaged by an earlier odd block would
    // still show in the later ones.
    auto p = makeProcessor (2, 44100.0, 64);
    setTilt (*p, 1.7f);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    p->processBlock (empty, midi);
    juce::AudioBuffer<float> none (0, 64);
    p->processBlock (none, midi);
    juce::AudioBuffer<float> one (1, 64); // fewer buffer channels than the layout
    one.clear();
    // The tilt is not 0 here, so the filter is at work: the NaN must be kept out of the samples
    // after it as well as its own.
    one.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    p->processBlock (one, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (one.getSample (0, i)));
    auto big = makeSignal (2, 4096, 44100.0); // larger than prepared
    p->processBlock (big, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_TRUE (std::isfinite (big.getSample (c, i)));
}

TEST (Processor, HostFacingConstants)
{
    SlantwellProcessor p;
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    // The latency is read after prepare, so a delay reported at that point would be noticed.
    p.prepareToPlay (48000.0, 128);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

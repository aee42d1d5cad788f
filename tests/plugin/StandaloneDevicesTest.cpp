// The Standalone's audio settings offer JACK beside ALSA: the device types come from the shared
// code the Standalone wraps, and with a JACK server running (jackd's dummy driver, a server name
// of this test's own) the JACK type lists the server's "system" ports as a device.
#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::StringArray typeNames (juce::AudioDeviceManager& manager)
{
    juce::StringArray names;
    for (auto* type : manager.getAvailableDeviceTypes())
        names.add (type->getTypeName());
    return names;
}
} // namespace

TEST (StandaloneDevices, OffersAlsaAndJack)
{
    juce::AudioDeviceManager manager;
    const auto names = typeNames (manager);
    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ");
}

TEST (StandaloneDevices, JackListsARunningServer)
{
    const auto server = "slantwell-test-" + juce::String (juce::Time::currentTimeMillis());
    juce::ChildProcess jackd;
    ASSERT_TRUE (jackd.start (
        juce::StringArray{"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"},
        0))
        << "jackd (Debian's jackd2) is needed";
    ::setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
    ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    juce::StringArray outputs;
    juce::AudioDeviceManager manager;
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            for (int attempt = 0; attempt < 50 && ! outputs.contains ("system"); ++attempt)
            {
                juce::Thread::sleep (100); // the server takes a moment to start
                type->scanForDevices();
                outputs = type->getDeviceNames (false);
            }
    jackd.kill();
    jackd.waitForProcessToFinish (2000);
    ::unsetenv ("JACK_DEFAULT_SERVER");
    EXPECT_TRUE (outputs.contains ("system")) << outputs.joinIntoString (", ");
}

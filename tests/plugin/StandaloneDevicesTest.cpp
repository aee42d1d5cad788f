// The Standalone's audio settings offer JACK beside ALSA: the device types come from the shared
// code the Standalone wraps, and with a JACK server running (jackd's dummy driver, a server name
// of this test's own) the JACK type lists the server's "system" ports as a device.
#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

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
    // Started and stopped with SIGTERM so that the server unregisters itself: a killed server
    // stays in JACK's shared registry, which holds only a few.
    const auto server = "slantwell-test-" + juce::String (juce::Time::currentTimeMillis());
    const char* argv[] = {"jackd", "--no-realtime", "-n",   server.toRawUTF8(), "-d", "dummy", "-r", "48000",
                          "-p",    "256",           nullptr};
    pid_t jackd = 0;
    ASSERT_EQ (posix_spawnp (&jackd, "jackd", nullptr, nullptr, const_cast<char* const*> (argv), environ), 0)
        << "jackd (Debian's jackd2) is needed";
    ::setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
    ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    juce::StringArray outputs;
    {
        juce::AudioDeviceManager manager;
        for (auto* type : manager.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                for (int attempt = 0; attempt < 50 && ! outputs.contains ("system"); ++attempt)
                {
                    juce::Thread::sleep (100); // the server takes a moment to start
                    type->scanForDevices();
                    outputs = type->getDeviceNames (false);
                }
    }
    ::kill (jackd, SIGTERM);
    int status = 0;
    ::waitpid (jackd, &status, 0);
    ::unsetenv ("JACK_DEFAULT_SERVER");
    EXPECT_TRUE (outputs.contains ("system")) << outputs.joinIntoString (", ");
}

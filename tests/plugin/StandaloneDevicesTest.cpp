// The Standalone's audio settings offer JACK beside ALSA: the device types come from the shared
// code the Standalone wraps, and with a JACK server running (jackd's dummy driver, a server name
// of this test's own) the JACK type lists the server's "system" ports as a device.
#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Stopped with SIGTERM so that the server unregisters itself, and ended with this test if the
    // test dies first: a killed server stays in JACK's shared registry, which holds only a few. One
    // name for every run, as JACK reclaims a dead server's entry only for a server of its name.
    const juce::String server ("slantwell-test");
    const pid_t jackd = ::fork();
    ASSERT_GE (jackd, 0);
    if (jackd == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        ::execlp ("jackd", "jackd", "--no-realtime", "-n", server.toRawUTF8(), "-d", "dummy", "-r", "48000",
                  "-p", "256", static_cast<char*> (nullptr));
        ::_exit (127);
    }
    ::setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
    ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    juce::StringArray outputs;
    bool serverEnded = false;
    int status = 0;
    {
        juce::AudioDeviceManager manager;
        for (auto* type : manager.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                for (int attempt = 0; attempt < 50 && ! outputs.contains ("system") && ! serverEnded;
                     ++attempt)
                {
                    juce::Thread::sleep (100); // the server takes a moment to start
                    serverEnded = ::waitpid (jackd, &status, WNOHANG) == jackd;
                    type->scanForDevices();
                    outputs = type->getDeviceNames (false);
                }
    }
    if (! serverEnded)
    {
        ::kill (jackd, SIGTERM);
        ::waitpid (jackd, &status, 0);
    }
    ::unsetenv ("JACK_DEFAULT_SERVER");
    ASSERT_FALSE (serverEnded && WIFEXITED (status) && WEXITSTATUS (status) == 127)
        << "jackd (Debian's jackd2) is needed";
    EXPECT_FALSE (serverEnded) << "jackd ended by itself (status " << status
                               << "); its output says why, \"Too many servers already active\" when JACK's "
                                  "registry in /dev/shm is full of servers that were killed";
    EXPECT_TRUE (outputs.contains ("system")) << outputs.joinIntoString (", ");
}

#include "processor/QuitSignals.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quit_signals
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// The self-pipe: the handler may only call async-signal-safe functions, so it writes one byte and
// the message loop, which watches the read end, does the quitting.
int pipeEnds[2] = {-1, -1};

void onQuitSignal (int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (pipeEnds[1], &byte, 1);
}
} // namespace

void install()
{
    static bool installed = false; // message thread only
    if (installed || ::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    installed = true;

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0],
                                              [] (int fd)
                                              {
                                                  char drained[16];
                                                  while (::read (fd, drained, sizeof (drained)) > 0)
                                                  {
                                                  }
                                                  if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                      app->systemRequestedQuit();
                                              });

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction (s, &action, nullptr);
}
#else
void install() {}
#endif
} // namespace quit_signals

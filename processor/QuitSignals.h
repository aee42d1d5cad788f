#pragma once

// The Standalone app's answer to the signals that end a desktop program: SIGINT (Ctrl-C), SIGTERM
// (kill, systemctl, a session manager) and SIGHUP (the terminal closed). Each asks the app to quit
// as its window's close button does, so the plug-in state and the audio settings are written
// first; JUCE itself handles SIGINT alone, without saving the plug-in state, and the default
// action of the others ends the process at once. Call on the message thread of a Standalone app;
// later calls do nothing.
namespace quit_signals
{
void install();
}

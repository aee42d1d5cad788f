#!/usr/bin/env bash
# The built Standalone app under Xvfb, ended by each signal a desktop or a terminal sends (SIGTERM,
# SIGHUP, SIGINT): it must quit by itself with status 0 within a few seconds and have written its
# settings file, holding the plug-in state, as a close from its window does.
set -euo pipefail
app=$1

work=$(mktemp -d)
xvfb=""
cleanup()
{
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, well away from :0: JUCE programs without DISPLAY fall back to :0, and tests
# running beside this one would lose their connection when this server goes.
display=""
for n in $(seq $((100 + $$ % 400)) 600); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 1 50); do
        [ -S "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb" 2>/dev/null; then
        display=":$n"
        break
    fi
    kill "$xvfb" 2>/dev/null || true
    xvfb=""
done
[ -n "$display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY="$display"

failures=0
for sig in TERM HUP INT; do
    home="$work/home-$sig"
    settings="$home/.config/Slantwell.settings"
    mkdir -p "$home"
    HOME="$home" "$app" >"$work/app-$sig.log" 2>&1 &
    pid=$!

    # Up when its window is there.
    for _ in $(seq 1 200); do
        xdotool search --pid "$pid" --name Slantwell >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 0.5

    kill -s "$sig" "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "SIG$sig: still running after 10 s"
        kill -KILL "$pid"
    fi
    status=0
    wait "$pid" || status=$?

    if [ "$status" -ne 0 ]; then
        echo "SIG$sig: exit status $status"
        failures=$((failures + 1))
    elif ! grep -q 'name="filterState"' "$settings" 2>/dev/null; then
        echo "SIG$sig: no plug-in state in $settings"
        failures=$((failures + 1))
    else
        echo "SIG$sig: quit cleanly, settings written"
    fi
done
exit "$failures"

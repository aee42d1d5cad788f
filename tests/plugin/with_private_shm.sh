#!/bin/sh
# Runs a command with a /dev/shm of its own where the system allows it (an unprivileged user and
# mount namespace), so a JACK server it starts meets no other server in JACK's shared registry,
# which holds only a few and keeps the entries of servers that were killed. Elsewhere the command
# runs as it is.
if unshare --user --map-root-user --mount true 2>/dev/null; then
    exec unshare --user --map-root-user --mount sh -c 'mount -t tmpfs tmpfs /dev/shm 2>/dev/null; exec "$@"' sh "$@"
fi
exec "$@"

#!/usr/bin/env bash
# Builds Slantwell as VST3, LV2 and Standalone and the slantwell-render command, installs them for
# this user (~/.vst3, ~/.lv2, ~/.local/bin) and renders the demo clip through the real processor into demo-out/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset release > /dev/null
cmake --build --preset release --target slantwell_install slantwell_demo
echo "Installed: ~/.vst3/Slantwell.vst3  ~/.lv2/Slantwell.lv2  ~/.local/bin/Slantwell  ~/.local/bin/slantwell-render"
./build/tools/demo/slantwell_demo demo-out

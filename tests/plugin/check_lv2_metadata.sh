#!/usr/bin/env bash
# The LV2 bundle's metadata as Debian's lilv reads it: name, maker, EQ class, one "tilt" parameter
# from -2 to 2 with default 0 (JUCE publishes it as an LV2 patch parameter).
set -euo pipefail
bundle=$1
uri=$2
dir=$(dirname "$bundle")
info=$(LV2_PATH="$dir:/usr/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2" lv2info "$uri")
fail=0
expect() { grep -qE "$1" <<<"$info" || { echo "lv2info lacks: $1"; fail=1; }; }
expect '^[[:space:]]*Name:[[:space:]]+Slantwell$'
expect '^[[:space:]]*Author:[[:space:]]+Fenmoor$'
expect '^[[:space:]]*Class:[[:space:]]+Equaliser Plugin$'
expect 'http://lv2plug.in/ns/ext/urid#map'

# The parameter: exactly one lv2:Parameter, "tilt", labelled "Tilt", -2..2, default 0.
ttl="$bundle/dsp.ttl"
count=$(grep -c 'a lv2:Parameter' "$ttl")
[ "$count" = 1 ] || { echo "expected one lv2:Parameter, found $count"; fail=1; }
block=$(awk '/^plug:tilt$/{f=1} f{print} f&&/\.$/{exit}' "$ttl")
for want in 'rdfs:label "Tilt"' 'lv2:default 0 ;' 'lv2:minimum -2 ;' 'lv2:maximum 2 \.'; do
    grep -q "$want" <<<"$block" || { echo "tilt parameter lacks: $want"; fail=1; }
done
grep -q 'patch:writable' "$ttl" || { echo "no patch:writable"; fail=1; }
[ $fail = 0 ] && echo "lv2 metadata as expected"
exit $fail

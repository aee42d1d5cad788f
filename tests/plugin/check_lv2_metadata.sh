#!/usr/bin/env bash
# The LV2 bundle's metadata as Debian's lilv reads it: name, maker (and no bogus e-mail), EQ class,
# one "tilt" parameter from -2 to 2 with default 0 (JUCE publishes it as an LV2 patch parameter);
# and the whole bundle valid against Debian's LV2 schemas (sord_validate reports no error).
set -euo pipefail
bundle=$1
uri=$2
dir=$(dirname "$bundle")
info=$(LV2_PATH="$dir:/usr/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2" lv2info "$uri")
fail=0
expect() { grep -qE "$1" <<<"$info" || { echo "lv2info lacks: $1"; fail=1; }; }
expect '^[[:space:]]*Name:[[:space:]]+Slantwell$'
expect '^[[:space:]]*Author:[[:space:]]+Fenmoor$'
expect '^[[:space:]]*Author Homepage:[[:space:]]+https://fenmoor.example$'
expect '^[[:space:]]*Class:[[:space:]]+Equaliser Plugin$'
expect 'http://lv2plug.in/ns/ext/urid#map'
if grep -qE '^[[:space:]]*Author Email:[[:space:]]*[^[:space:]]' <<<"$info"; then
    echo "lv2info shows an author e-mail the maker never gave: $(grep 'Author Email' <<<"$info")"
    fail=1
fi

# The parameter: exactly one lv2:Parameter, "tilt", labelled "Tilt", -2..2, default 0.
ttl="$bundle/dsp.ttl"
count=$(grep -c 'a lv2:Parameter' "$ttl" || true)
[ "$count" = 1 ] || { echo "expected one lv2:Parameter, found $count"; fail=1; }
block=$(awk '/^plug:tilt$/{f=1} f{print} f&&/\.$/{exit}' "$ttl")
for want in 'rdfs:label "Tilt"' 'lv2:default 0 ;' 'lv2:minimum -2 ;' 'lv2:maximum 2 \.'; do
    grep -q "$want" <<<"$block" || { echo "tilt parameter lacks: $want"; fail=1; }
done
grep -q 'patch:writable' "$ttl" || { echo "no patch:writable"; fail=1; }

# Every vocabulary the bundle uses, as Debian's LV2 packages ship it (midi's schema needs event's).
schemas=()
for b in schemas core atom urid patch options parameters units state port-groups port-props buf-size \
         resize-port time ui presets midi event instance-access; do
    schemas+=(/usr/lib/lv2/"$b".lv2/*.ttl)
done
validation=$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1 || true)
if ! grep -qE '^Found 0 errors' <<<"$validation"; then
    echo "sord_validate:"
    echo "$validation"
    fail=1
fi
[ $fail = 0 ] && echo "lv2 metadata as expected; $(tail -n 1 <<<"$validation")"
exit $fail

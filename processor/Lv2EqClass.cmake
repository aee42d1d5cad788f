# Marks the LV2 bundle's plug-in as an lv2:EQPlugin: JUCE's generated dsp.ttl only says lv2:Plugin.
# Run after the manifest step with -DBUNDLE=<bundle dir> -DURI=<plug-in URI>.
file(WRITE "${BUNDLE}/class.ttl"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n\n<${URI}>\n\ta lv2:EQPlugin .\n")
file(READ "${BUNDLE}/manifest.ttl" manifest)
string(FIND "${manifest}" "<class.ttl>" found)
if(found EQUAL -1)
    file(APPEND "${BUNDLE}/manifest.ttl"
        "\n<${URI}>\n\t<http://www.w3.org/2000/01/rdf-schema#seeAlso> <class.ttl> .\n")
endif()

# Completes and corrects the LV2 bundle JUCE 7.0.5 generates, so that it validates against the LV2
# schemas (sord_validate) and hosts read the right maker details. Run after JUCE's manifest step
# with -DBUNDLE=<bundle dir> -DURI=<plug-in URI>; it stops the build if JUCE's output no longer
# holds the text it corrects.
#   extra.ttl     the plug-in as an lv2:EQPlugin (JUCE writes only lv2:Plugin), and the property
#                 JUCE's program presets store (<URI:Program>), which JUCE leaves undefined.
#   dsp.ttl       the plug-in is also a doap:Project, the domain of doap:maintainer and doap:release;
#                 no foaf:mbox when the maker has no e-mail (JUCE writes <>, the file's own URI).
#   ui.ttl        ui:noUserResize is a feature, not extension data; opts:interface is extension data
#                 (already listed as such), not a feature.
set(marker "# Corrected after generation: processor/Lv2Metadata.cmake\n")

# Replaces text that must be present in a freshly generated file (named arguments keep semicolons).
function(swap var from to)
    string(FIND "${${var}}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${BUNDLE}: JUCE no longer writes \"${from}\"; review processor/Lv2Metadata.cmake")
    endif()
    string(REPLACE "${from}" "${to}" result "${${var}}")
    set(${var} "${result}" PARENT_SCOPE)
endfunction()

file(REMOVE "${BUNDLE}/class.ttl") # the name an earlier build gave the class file
file(WRITE "${BUNDLE}/extra.ttl"
    "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix rdf:  <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix xsd:  <http://www.w3.org/2001/XMLSchema#> .\n\n"
    "<${URI}>\n\ta lv2:EQPlugin .\n\n"
    "<${URI}:Program>\n\ta rdf:Property ;\n\trdfs:label \"Program\" ;\n"
    "\trdfs:comment \"Index of the plug-in program that a preset selects.\" ;\n"
    "\trdfs:range xsd:int .\n")

file(READ "${BUNDLE}/manifest.ttl" manifest)
string(FIND "${manifest}" "<extra.ttl>" found)
if(found EQUAL -1)
    file(APPEND "${BUNDLE}/manifest.ttl"
        "\n<${URI}>\n\t<http://www.w3.org/2000/01/rdf-schema#seeAlso> <extra.ttl> .\n")
endif()

file(READ "${BUNDLE}/dsp.ttl" dsp)
string(FIND "${dsp}" "${marker}" done)
if(done EQUAL -1)
    swap(dsp "\ta lv2:Plugin ;\n\tdoap:name" "\ta lv2:Plugin , doap:Project ;\n\tdoap:name")
    swap(dsp "\t\tfoaf:mbox <> ;\n" "")
    file(WRITE "${BUNDLE}/dsp.ttl" "${marker}${dsp}")
endif()

file(READ "${BUNDLE}/ui.ttl" ui)
string(FIND "${ui}" "${marker}" done)
if(done EQUAL -1)
    swap(ui "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n" "\t\topts:interface ,\n\t\tui:resize ;\n")
    swap(ui "\t\topts:interface ,\n\t\topts:options ;\n" "\t\topts:options ;\n")
    file(WRITE "${BUNDLE}/ui.ttl" "${marker}${ui}")
endif()

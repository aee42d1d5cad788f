#pragma once

#include "editor/BedGeometry.h"

#include <map>

// The product's layout values, in design pixels, as a fixture independent of the shipped art.
inline std::map<juce::String, juce::Rectangle<float>> layoutTable()
{
    return {
        {"bed", {117.19f, 159.77f, 435.16f, 214.45f}},
        {"face", {133.2f, 144.92f, 223.83f, 142.19f}},
        {"headPivot", {125.0f, 291.02f, 0, 0}},
        {"pivot", {509.77f, 280.47f, 0, 0}},
        {"tiltDegrees", {5.0f, 0, 0, 0}},
        {"leg0", {117.19f, 288.28f, 15.62f, 30.08f}},
        {"leg1", {210.16f, 286.33f, 14.45f, 25.78f}},
        {"leg2", {375.0f, 342.97f, 23.05f, 31.25f}},
        {"leg3", {529.69f, 319.92f, 22.66f, 31.25f}},
        {"leg0Split", {125.0f, 291.02f, 0, 0}},
        {"leg1Split", {217.38f, 289.06f, 0, 0}},
        {"leg2Split", {384.77f, 345.7f, 0, 0}},
        {"leg3Split", {539.65f, 322.66f, 0, 0}},
        {"leg0Inner", {120.31f, 293.75f, 9.38f, 2.34f}},
        {"leg1Inner", {212.89f, 291.41f, 8.98f, 2.34f}},
        {"leg2Inner", {378.12f, 335.94f, 13.28f, 2.34f}},
        {"leg3Inner", {533.98f, 325.0f, 11.33f, 2.34f}},
        {"stand", {71.09f, 307.81f, 69.53f, 37.5f}},
        {"bag", {116.41f, 75.0f, 23.44f, 62.5f}},
        {"hook", {126.95f, 74.22f, 0, 0}},
        {"tube", {114.06f, 133.98f, 19.14f, 99.22f}},
        {"tubeTop", {128.91f, 135.55f, 0, 0}},
        {"tubeEnd", {118.36f, 235.16f, 0, 0}},
        {"wheelFrames", {452.0f, 221.0f, 108.0f, 118.0f}},
        {"wheelRim", {456.16f, 225.05f, 100.26f, 110.02f}},
        {"holeRing", {507.184f, 279.99f, 41.455f, 49.375f}},
        {"holeRingTilt", {5.818f, 0, 0, 0}},
        {"holeCentre", {512.19f, 230.87f, 0, 0}},
        {"framePivot", {507.184f, 279.99f, 0, 0}},
        {"frameTurn", {54.0f, 0, 0, 0}},
        {"hole", {505.99f, 224.65f, 12.11f, 12.11f}},
        {"handle", {505.92f, 224.6f, 24.22f, 14.36f}},
    };
}

inline slantwell::BedLayout tableLayout()
{
    const auto table = layoutTable();
    return slantwell::BedLayout::read (
        [&table] (const juce::String& name)
        {
            const auto it = table.find (name);
            return it == table.end() ? juce::Rectangle<float>() : it->second;
        });
}

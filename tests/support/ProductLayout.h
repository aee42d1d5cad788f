#pragma once

// The product's layout in design pixels, as the tests know it independently of the shipped
// art.json: one entry a name, as [x, y, width, height]; a point fills x and y, a single value x.
// The resource tests compare the shipped document with it, the editor tests build the scene on it.
namespace testing_support
{
struct LayoutEntry
{
    const char* name;
    double x, y, w, h;
};

inline constexpr LayoutEntry layoutTable[] = {
    {"content", 0, 0, 600, 400},
    {"logo", 550, 350, 44, 44},
    {"bed", 117.19, 159.77, 435.16, 214.45},
    {"face", 133.2, 144.92, 223.83, 142.19},
    {"headPivot", 125.0, 291.02, 0, 0},
    {"pivot", 509.77, 280.47, 0, 0},
    {"tiltDegrees", 5.0, 0, 0, 0},
    {"leg0", 117.19, 288.28, 15.62, 30.08},
    {"leg1", 210.16, 286.33, 14.45, 25.78},
    {"leg2", 375.0, 342.97, 23.05, 31.25},
    {"leg3", 529.69, 319.92, 22.66, 31.25},
    {"leg0Split", 125.0, 291.02, 0, 0},
    {"leg1Split", 217.38, 289.06, 0, 0},
    {"leg2Split", 384.77, 345.7, 0, 0},
    {"leg3Split", 539.65, 322.66, 0, 0},
    {"leg0Inner", 120.31, 293.75, 9.38, 2.34},
    {"leg1Inner", 212.89, 291.41, 8.98, 2.34},
    {"leg2Inner", 378.12, 335.94, 13.28, 2.34},
    {"leg3Inner", 533.98, 325.0, 11.33, 2.34},
    {"stand", 71.09, 307.81, 69.53, 37.5},
    {"bag", 116.41, 75.0, 23.44, 62.5},
    {"hook", 126.95, 74.22, 0, 0},
    {"tube", 114.06, 133.98, 19.14, 99.22},
    {"tubeTop", 128.91, 135.55, 0, 0},
    {"tubeEnd", 118.36, 235.16, 0, 0},
    {"wheelFrames", 452.0, 221.0, 108.0, 118.0},
    {"wheelRim", 456.16, 225.05, 100.26, 110.02},
    {"holeRing", 507.184, 279.99, 41.455, 49.375},
    {"holeRingTilt", 5.818, 0, 0, 0},
    {"holeCentre", 512.19, 230.87, 0, 0},
    {"framePivot", 507.184, 279.99, 0, 0},
    {"frameTurn", 54.0, 0, 0, 0},
    {"hole", 505.99, 224.65, 12.11, 12.11},
    {"handle", 505.92, 224.6, 24.22, 14.36},
};
} // namespace testing_support

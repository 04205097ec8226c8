// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

// The colours a colour picker offers, each once: of the SVG names that spell one colour twice
// (gray and grey, aqua and cyan, fuchsia and magenta) only the first is listed.
struct NamedColour {
    const char* svgName;
    const char16_t* russianName;
};
std::span<const NamedColour> namedColours();

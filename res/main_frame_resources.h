#pragma once

#include <span>

#include "res/resource_types.h"

// Resources of number 2 that the main frame is built from: menu, accelerators, toolbar.

namespace morvik::res {

std::span<const MenuEntry> MainMenu();

std::span<const Accelerator> MainAccelerators();

// The buttons of the toolbar, left to right.
std::span<const ToolbarButton> MainToolbar();

// The toolbar strip: kToolbarImageCount images of kToolbarImageWidth x kToolbarImageHeight
// pixels side by side.
inline constexpr int kToolbarImageCount = 9;
inline constexpr int kToolbarImageWidth = 16;   // pixels
inline constexpr int kToolbarImageHeight = 15;  // pixels
// The image of the stay-in-front button while drag-and-drop mode is on.
inline constexpr int kToolbarImageDragDrop = 6;

}  // namespace morvik::res

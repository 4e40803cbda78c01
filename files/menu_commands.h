#pragma once

// Private to files/: the choices the desktop program makes for its menu commands and drops.

#include "files/shared_steps.h"

namespace morvik::files {

// Encrypts one file chosen in the file dialog, for a recipient or for the owner.
void EncryptChosenFile(SharedSteps& run, EncryptJob job, const CommandOptions& options,
                       const CommandPlaces& places);
// Restores one file chosen in the file dialog into the working directory.
void RestoreChosenFile(SharedSteps& run, const CommandOptions& options,
                       const CommandPlaces& places);

enum class RestoreFrom { kMenu, kDrop };

// How the desktop program restores, from the menu or from a drop.
RestoreBatchOptions DesktopRestore(const CommandOptions& options, const CommandPlaces& places,
                                   RestoreFrom from);
// How dropped files are encrypted in mode (kEncrypt or kSimpleEncrypt).
EncryptBatchOptions DropEncryptOptions(DropMode mode, const CommandOptions& options,
                                       const CommandPlaces& places);

}  // namespace morvik::files

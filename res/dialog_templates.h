#pragma once

#include "res/resource_types.h"

namespace morvik::res {

// The dialog template with the given id, or nullptr when the script has none.
const DialogTemplate* FindDialogTemplate(int id);

// Every template of the script, in id order.
std::span<const DialogTemplate> DialogTemplates();

}  // namespace morvik::res

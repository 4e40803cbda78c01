/*
 * Converts between the integers of a settings profile and the typed options of the file commands;
 * the casts check nothing, so a number outside the enumerators passes through unchanged in both
 * directions.
 */
#include "files/command_options.h"

#include "settings/setting_keys.h"

namespace morvik::files {

DeleteRule DeleteRuleFromSetting(int value) {
    return static_cast<DeleteRule>(value);
}

LhaMode LhaModeFromSetting(int value) {
    return static_cast<LhaMode>(value);
}

int ToSetting(DeleteRule rule) {
    return static_cast<int>(rule);
}

int ToSetting(LhaMode mode) {
    return static_cast<int>(mode);
}

CommandOptions ReadCommandOptions(const settings::Profile& profile) {
    CommandOptions options;
    options.delete_original = DeleteRuleFromSetting(profile.Get(settings::kDeleteOriginal));
    options.delete_encrypted = DeleteRuleFromSetting(profile.Get(settings::kDeleteEncrypted));
    // A nonzero number counts as on, so a stored 2 or -1 reads the same as 1.
    options.lha_compress = profile.Get(settings::kLhaCompress) != 0;
    options.lha_extract = profile.Get(settings::kLhaExtract) != 0;
    options.lha_mode = LhaModeFromSetting(profile.Get(settings::kLhaMode));
    return options;
}

}  // namespace morvik::files

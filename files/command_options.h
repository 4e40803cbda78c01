#pragma once

#include <cstdint>

#include "settings/profile.h"

namespace morvik::files {

// What happens to a file once what replaces it is safely on disk. The values are those the
// settings file stores; a value outside them (a hand-edited file) keeps the file.
enum class DeleteRule : int { kKeep = 0, kDelete = 1, kAsk = 2 };

// How several files processed together are packed. Values as stored; another value packs
// nothing in a drop (the single commands pack whenever compression is on).
enum class LhaMode : int { kArchiveEach = 0, kOneArchive = 1 };

// What dropped files undergo: the processing mode that the last file command selected while
// drag-and-drop mode was on.
enum class DropMode { kNone, kRestore, kEncrypt, kSimpleEncrypt };

// The five processing options as the commands use them.
struct CommandOptions {
    DeleteRule delete_original = DeleteRule::kAsk;   // after simple encryption
    DeleteRule delete_encrypted = DeleteRule::kAsk;  // after restoring
    bool lha_compress = false;                       // pack with LHA before encrypting
    bool lha_extract = false;                        // unpack a restored LHA archive
    LhaMode lha_mode = LhaMode::kOneArchive;
};

// The one place where the settings' integers become options and back.
DeleteRule DeleteRuleFromSetting(int value);
LhaMode LhaModeFromSetting(int value);
int ToSetting(DeleteRule rule);
int ToSetting(LhaMode mode);

// The options as the settings file holds them now (missing keys give their defaults).
CommandOptions ReadCommandOptions(const settings::Profile& profile);

}  // namespace morvik::files

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace morvik::files {

// The texts that the file commands show, exactly as the program has always shown them.

// %1: the output path as first proposed; %2: the name the file is created under.
inline constexpr std::string_view kOutputNameTaken =
    "\"%1\"は既に存在します。\n暗号化ファイルはファイル名\"%2\"で\n作成されます。";

// Replaces %1, %2, ... in text by the arguments, in one pass (an argument that itself holds
// "%2" is not expanded again).
std::string FormatMessage(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace morvik::files

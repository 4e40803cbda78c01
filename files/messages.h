#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace morvik::files {

// The texts that the file commands show, exactly as the program has always shown them.
// Texts that end in "Suffix" follow a path; the others stand alone or take %1, %2.

// %1: the output path as first proposed; %2: the name the file is created under.
inline constexpr std::string_view kOutputNameTaken =
    "\"%1\"は既に存在します。\n暗号化ファイルはファイル名\"%2\"で\n作成されます。";
inline constexpr std::string_view kNoOwnerCode = "公開鍵コードが登録されていません。";

inline constexpr std::string_view kEncryptFileTitle = "暗号化するファイルの選択";
inline constexpr std::string_view kSimpleEncryptFileTitle = "簡易暗号化するファイルの選択";
inline constexpr std::string_view kEncryptFileFilter =
    "AllFiles (*.*)|*.*|TextFiles (*.TXT)|*.TXT|LogFiles (*.log)|*.log||";
inline constexpr std::string_view kRestoreFileTitle = "復元するファイルの選択";
inline constexpr std::string_view kRestoreFileFilter =
    "暗号化Files (*.AN)|*.AN|AllFiles (*.*)|*.*||";

inline constexpr std::string_view kEncryptionCancelledSuffix = "の暗号化はキャンセルされました。";
inline constexpr std::string_view kCompressionCancelledSuffix = "の圧縮はキャンセルされました。";
inline constexpr std::string_view kCompressingSuffix = "を圧縮中...";
inline constexpr std::string_view kProcessingSuffix = "を処理中...";
inline constexpr std::string_view kRestoringSuffix = "を復元中...";
inline constexpr std::string_view kExtractingSuffix = "を解凍中...";
inline constexpr std::string_view kDeleteQuestionSuffix = "を削除しますか？";
inline constexpr std::string_view kExtractionFailedSuffix = "の解凍に失敗しました。";

inline constexpr std::string_view kWriteFailed = "ファイル書き込み中にエラーが発生しました。";
inline constexpr std::string_view kCannotRestoreWithPassword =
    "指定されたパスワードで復元することができません。";
// Followed by a line break, the output path in double quotes and kRestoreCancelledSuffix.
inline constexpr std::string_view kSameNameExists =
    "復元するファイルと同名のファイルが存在します。";
inline constexpr std::string_view kRestoreCancelledSuffix = "の復元はキャンセルされます。";

// %1: the name of the one archive for all dropped files.
inline constexpr std::string_view kAddAllToExistingArchive =
    "既存の'%1'に追加されます。\n処理を続けますか？";
inline constexpr std::string_view kAddToExistingArchive = "既存の'%1'に追加しますか？";
inline constexpr std::string_view kBatchStopped =
    "指定ファイル中に LHAファイルまたは暗号化ファイルが見つかったため、作業を中止します。";

// Refusals that protect the format and the person's files.
// %1: the code as typed.
inline constexpr std::string_view kUnusableCode =
    "公開鍵コード\"%1\"は使えません。\n公開鍵コードは半角の英数字と記号で入力して下さい。";
// %1: the name to be stored.
inline constexpr std::string_view kNameCannotBeStored =
    "\"%1\"は、名前が長すぎるか使えない文字を含むため、暗号化ファイルに格納できません。\n"
    "暗号化はキャンセルされました。";

// %1: the encrypted file. The integrity tag did not match what was restored.
inline constexpr std::string_view kRestoreNotVerified =
    "\"%1\"を正しく復元できませんでした。\n公開鍵コードが違うか、ファイルが壊れています。";

// %1: the path of an input that is a directory, a FIFO, a device or anything else but a
// regular file.
inline constexpr std::string_view kNotRegularFile =
    "%1は通常のファイルではないため、処理できません。";

// Replaces %1, %2, ... in text by the arguments, in one pass (an argument that itself holds
// "%2" is not expanded again).
std::string FormatMessage(std::string_view text, std::initializer_list<std::string_view> args);

// The notice for an existing file of the restore's output name.
std::string SameNameNotice(std::string_view output_path);

// text + suffix, for the texts that follow a path.
std::string WithSuffix(std::string_view text, std::string_view suffix);

}  // namespace morvik::files

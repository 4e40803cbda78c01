#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The program's Japanese texts, exactly as it has always shown them: one catalogue for the core,
// vembra-cli and the desktop program's string table (res/string_table.cpp takes its entries
// from here). %1, %2 stand for the arguments of FormatMessage.

namespace morvik::files {

// The start-up gate, the registration and vembra-cli's password checks.
inline constexpr std::string_view kNoPasswordRegistered =
    "パスワードが登録されていません。\n新しいパスワードを登録して下さい。";
inline constexpr std::string_view kWrongPassword = "パスワードが違っています。";
inline constexpr std::string_view kPasswordTooLong = "パスワードは半角２０文字までです。";
inline constexpr std::string_view kPasswordTooShort =
    "パスワードは半角５文字以上で設定して下さい。";

// %1: the output path as first proposed; %2: the name the file is created under.
inline constexpr std::string_view kOutputNameTaken =
    "\"%1\"は既に存在します。\n暗号化ファイルはファイル名\"%2\"で\n作成されます。";
inline constexpr std::string_view kNoOwnerCode = "公開鍵コードが登録されていません。";

// %1: a path, as the command shows it.
inline constexpr std::string_view kEncryptionCancelled = "%1の暗号化はキャンセルされました。";
inline constexpr std::string_view kCompressionCancelled = "%1の圧縮はキャンセルされました。";
inline constexpr std::string_view kCompressing = "%1を圧縮中...";
inline constexpr std::string_view kProcessing = "%1を処理中...";
inline constexpr std::string_view kRestoring = "%1を復元中...";
inline constexpr std::string_view kExtracting = "%1を解凍中...";
inline constexpr std::string_view kDeleteQuestion = "%1を削除しますか？";
inline constexpr std::string_view kExtractionFailed = "%1の解凍に失敗しました。";

inline constexpr std::string_view kWriteFailed = "ファイル書き込み中にエラーが発生しました。";
inline constexpr std::string_view kCannotRestoreWithPassword =
    "指定されたパスワードで復元することができません。";
// %1: the encrypted file, whose stored name names no file that could be made ("", ".", "..",
// a name ending in a separator, one holding a zero byte, or one kept for temporaries).
inline constexpr std::string_view kStoredNameUnusable =
    "格納されているファイル名は使用できません。\n\"%1\"の復元はキャンセルされます。";
// %1: the output path.
inline constexpr std::string_view kRestoreTargetExists =
    "復元するファイルと同名のファイルが存在します。\n\"%1\"の復元はキャンセルされます。";

// %1: the name of an existing archive that files are to be added to.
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
// %1: the file left out; %2: its bare name, which the one archive already holds.
inline constexpr std::string_view kDuplicateMember =
    "\"%1\"は、同じ名前\"%2\"のファイルが既に書庫にあるため、追加されません。";
// %1: an input that is a pipe, a device, a directory or anything else but a regular file.
inline constexpr std::string_view kNotRegularFile =
    "%1は通常のファイルではないため、処理できません。";
// %1: what went wrong, in the system's words. Shown when a command meets a failure it has no
// message of its own for (memory exhausted, a system error); the command ends there.
inline constexpr std::string_view kUnexpectedError =
    "予期しないエラーが発生したため、処理を中止しました。\n%1";

// The reasons of the failures a person meets, for the errno values named, in place of the
// system's English texts inside the notices.
inline constexpr std::string_view kReasonNoEntry = "ファイルまたはフォルダが見つかりません。";
inline constexpr std::string_view kReasonAccessDenied = "アクセスが許可されていません。";
inline constexpr std::string_view kReasonIsFolder = "フォルダです。";
inline constexpr std::string_view kReasonDiskFull = "ディスクの空き容量が足りません。";
inline constexpr std::string_view kReasonReadOnly = "書き込みのできない場所です。";
inline constexpr std::string_view kReasonInputOutput = "読み書きの途中でエラーが発生しました。";
inline constexpr std::string_view kReasonNotFolder = "パスの途中にフォルダでないものがあります。";
inline constexpr std::string_view kReasonExists = "同じ名前のものが既にあります。";
inline constexpr std::string_view kReasonLinkLoop = "シンボリックリンクをたどりきれません。";
inline constexpr std::string_view kReasonNameTooLong = "ファイル名またはパスが長すぎます。";

// Replaces %1, %2, ... in text by the arguments, in one pass (an argument that itself holds
// "%2" is not expanded again). The arguments are names, paths and codes from outside, so each
// goes in as base::ShownText shows it: UTF-8 as it is, control and invalid bytes escaped.
std::string FormatMessage(std::string_view text, std::initializer_list<std::string_view> args);

// The notice for an existing file of the restore's output name.
std::string SameNameNotice(std::string_view output_path);

}  // namespace morvik::files

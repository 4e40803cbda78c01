/*
 * Maps numeric string ids to UTF-8 texts through one constant table that is searched by bisection.
 * Some texts are literals here, the rest are constants from files/messages.h, so such a message
 * reads the same whether it is reached by id or by constant. The search is only correct on sorted
 * data, so a compile-time check guards the table: an entry added in the wrong place stops the
 * build. Nothing is changed at run time, and the returned views point at constant data.
 */
#include "res/string_table.h"

#include <algorithm>
#include <array>

#include "files/messages.h"
#include "res/resource_ids.h"

namespace morvik::res {

namespace {

// Kept in id order; LoadString searches it by halves.
constexpr std::array kStrings = {
    // Document template string of the main frame: window title, document type, new-file name.
    StringResource{IDR_MAINFRAME, "Morvik\nMorvik\nMorvik ﾄﾞｷｭﾒﾝﾄ"},
    StringResource{IDS_CANNOT_ACCESS_DRIVE, "ドライブ \"%1\" にアクセスできません。"},

    // Messages of the start-up gate and of the dialogs.
    StringResource{IDS_NO_PASSWORD_REGISTERED, files::kNoPasswordRegistered},
    StringResource{IDS_WRONG_PASSWORD, files::kWrongPassword},
    StringResource{IDS_PASSWORD_TOO_LONG, files::kPasswordTooLong},
    StringResource{IDS_PASSWORD_TOO_SHORT, files::kPasswordTooShort},
    StringResource{IDS_OVERWRITE_CODE, "現在、登録済みの公開鍵コードを\n上書きしますか？"},
    StringResource{IDS_PASSWORD_NOT_CP932,
                   "パスワードに使えない文字が含まれています。\n"
                   "Shift-JIS にある文字で入力して下さい。"},
    StringResource{IDS_DRIVE_CHANGE_FAILED, "ドライブ変更に失敗しました。"},
    StringResource{IDS_ARCHIVE_NAME_PROMPT,
                   "\u3000 \"まとめて圧縮\"のオプションが指定されています。"
                   "暗号化後のファイル名を入力して下さい。(\"＊\"部分を指定して下さい。)"},
    StringResource{IDS_SETTINGS_WRITE_FAILED, "設定ファイル\"%1\"に書き込めませんでした。\n%2"},
    StringResource{IDS_SETTINGS_READ_FAILED, "設定ファイル\"%1\"を読み込めませんでした。\n%2"},

    // Window titles of the drag-and-drop processing modes.
    StringResource{IDS_TITLE_RESTORE, "復元"},
    StringResource{IDS_TITLE_ENCRYPT, "暗号化"},
    StringResource{IDS_TITLE_SIMPLE_ENCRYPT, "簡易暗号化"},

    // Option labels of the file browser view.
    StringResource{IDS_LABEL_DELETE_NO, "削除:しない"},
    StringResource{IDS_LABEL_DELETE_YES, "削除:する"},
    StringResource{IDS_LABEL_DELETE_ASK, "削除:確認する"},
    StringResource{IDS_LABEL_EXTRACT_YES, "解凍:する"},
    StringResource{IDS_LABEL_EXTRACT_NO, "解凍:しない"},
    StringResource{IDS_LABEL_COMPRESS_NO, "圧縮:しない"},
    StringResource{IDS_LABEL_COMPRESS_EACH, "圧縮:一つずつ"},
    StringResource{IDS_LABEL_COMPRESS_ALL, "圧縮:まとめて"},

    // Titles and filters of the open-file dialogs: pairs of description and pattern.
    StringResource{IDS_SELECT_FILE_TO_ENCRYPT, "暗号化するファイルの選択"},
    StringResource{IDS_SELECT_FILE_TO_SIMPLE_ENCRYPT, "簡易暗号化するファイルの選択"},
    StringResource{IDS_SELECT_FILE_TO_RESTORE, "復元するファイルの選択"},
    StringResource{IDS_FILTER_ENCRYPT,
                   "AllFiles (*.*)|*.*|TextFiles (*.TXT)|*.TXT|LogFiles (*.log)|*.log||"},
    StringResource{IDS_FILTER_RESTORE, "暗号化Files (*.AN)|*.AN|AllFiles (*.*)|*.*||"},

    // Messages and status texts of the processing commands, from the catalogue they share.
    StringResource{IDS_NO_CODE_REGISTERED, files::kNoOwnerCode},
    StringResource{IDS_ENCRYPTION_CANCELLED, files::kEncryptionCancelled},
    StringResource{IDS_COMPRESSION_CANCELLED, files::kCompressionCancelled},
    StringResource{IDS_STATUS_COMPRESSING, files::kCompressing},
    StringResource{IDS_STATUS_PROCESSING, files::kProcessing},
    StringResource{IDS_STATUS_RESTORING, files::kRestoring},
    StringResource{IDS_STATUS_EXTRACTING, files::kExtracting},
    StringResource{IDS_ASK_DELETE, files::kDeleteQuestion},
    StringResource{IDS_WRITE_ERROR, files::kWriteFailed},
    StringResource{IDS_CANNOT_RESTORE, files::kCannotRestoreWithPassword},
    StringResource{IDS_RESTORE_TARGET_EXISTS, files::kRestoreTargetExists},
    StringResource{IDS_EXTRACTION_FAILED, files::kExtractionFailed},
    StringResource{IDS_ADD_TO_ARCHIVE_CONTINUE, files::kAddAllToExistingArchive},
    StringResource{IDS_ADD_TO_ARCHIVE, files::kAddToExistingArchive},
    StringResource{IDS_ARCHIVE_OR_ENCRYPTED_FOUND, files::kBatchStopped},
    StringResource{IDS_OUTPUT_NAME_TAKEN, files::kOutputNameTaken},
    StringResource{IDS_UNUSABLE_CODE, files::kUnusableCode},
    StringResource{IDS_NAME_CANNOT_BE_STORED, files::kNameCannotBeStored},
    StringResource{IDS_RESTORE_NOT_VERIFIED, files::kRestoreNotVerified},
    StringResource{IDS_FILE_ERROR, "ファイル\"%1\"でエラーが発生しました。\n%2"},
    StringResource{IDS_COMMAND_RUNNING, "処理中です。終わるまでお待ち下さい。"},

    // Status-bar prompts of the commands. Text after "\n" would be a tool tip.
    StringResource{ID_FILE_RESTORE, "暗号ファイルを復元"},
    StringResource{ID_FILE_ENCRYPT, "ファイルを暗号化"},
    StringResource{ID_FILE_SIMPLE_ENCRYPT, "あなたの公開鍵で暗号化"},
    StringResource{ID_REGISTER_PASSWORD, "パスワード登録"},
    StringResource{ID_VIEW_STAY_FRONT, "Stay Front･ﾄﾞﾗｯｸﾞ&ﾄﾞﾛｯﾌﾟ"},

    StringResource{IDS_APP_TITLE, "Morvik"},
    StringResource{IDS_IDLE_MESSAGE, "作成先を指定して下さい。"},

    // Prompts of the framework's commands that the accelerator table names.
    StringResource{ID_FILE_NEW, "新しいドキュメントを作成"},
    StringResource{ID_FILE_OPEN, "既存のドキュメントを開く"},
    StringResource{ID_FILE_SAVE, "ドキュメントを上書き保存"},
    StringResource{ID_EDIT_COPY, "選択範囲をコピーしてクリップボードに保存"},
    StringResource{ID_EDIT_CUT, "選択範囲を切り取ってクリップボードに保存"},
    StringResource{ID_EDIT_PASTE, "クリップボードの内容を貼り付け"},
    StringResource{ID_EDIT_UNDO, "直前の操作を元に戻す"},
    StringResource{ID_APP_ABOUT, "あなたの公開鍵ｺｰﾄﾞの表示"},
    StringResource{ID_APP_EXIT, "ﾌﾟﾛｸﾞﾗﾑを終了"},
    StringResource{ID_NEXT_PANE, "次のウィンドウ枠に切り替え"},
    StringResource{ID_PREV_PANE, "前のウィンドウ枠に切り替え"},
    StringResource{ID_VIEW_TOOLBAR, "ﾂｰﾙﾊﾞｰの表示・非表示"},
    StringResource{ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽﾊﾞｰの表示・非表示"},

    // The framework's messages that have a counterpart here.
    StringResource{IDS_FAILED_TO_CREATE_DOC, "空のドキュメント生成に失敗しました。"},
    StringResource{IDS_PARSE_STRING_SIZE, "%1 文字数よりも少なく入力してください。"},
};

// Comparing neighbours is enough, since a < b and b < c give a < c along the whole table. It is
// constexpr so that the static_assert below can run it on kStrings while compiling.
constexpr bool IsSortedById() {
    for (std::size_t i = 1; i < kStrings.size(); ++i) {
        // The test with >= refuses equal ids too. With a duplicate, lower_bound would stop at the
        // first of the two and the second text could never be loaded. Ids 2, 3, 1000 pass; 2, 3, 3
        // fail at i = 2.
        if (kStrings[i - 1].id >= kStrings[i].id) {
            return false;
        }
    }
    return true;
}
// Most ids appear in the table as names, so their order is not visible there. Changing a number in
// resource_ids.h can trip this check without any edit here; the entry then has to move to its new
// place.
static_assert(IsSortedById(), "the string table must be in strictly increasing id order");

}  // namespace

// lower_bound gives the first entry whose id is not below the wanted one: the entry itself or the
// next higher one. LoadString(3) stops at id 3 and returns its text; LoadString(4) stops at 1000,
// which differs, and returns an empty view.
std::string_view LoadString(int id) {
    const auto it =
        std::lower_bound(kStrings.begin(), kStrings.end(), id,
                         [](const StringResource& entry, int wanted) { return entry.id < wanted; });
    // The end test has to come first, because end() must not be dereferenced. An id above the last
    // entry, 61716, leads there.
    if (it == kStrings.end() || it->id != id) {
        // An unknown id raises no error. The view returned has a null data pointer, so callers
        // must go by its size and not read it as a C string.
        return {};
    }
    return it->text;
}

// A view of the table itself, not a copy. Its order is the one the static_assert proves, so
// callers may bisect it as well.
std::span<const StringResource> StringTable() {
    return kStrings;
}

}  // namespace morvik::res

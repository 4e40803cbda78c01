#include "res/string_table.h"

#include <algorithm>
#include <array>

#include "res/resource_ids.h"

namespace morvik::res {

namespace {

// Kept in id order; LoadString searches it by halves.
constexpr std::array kStrings = {
    // Document template string of the main frame: window title, document type, new-file name.
    StringResource{IDR_MAINFRAME, "Morvik\nMorvik\nMorvik ﾄﾞｷｭﾒﾝﾄ"},
    StringResource{IDS_CANNOT_ACCESS_DRIVE, "ドライブ \"%1\" にアクセスできません。"},

    // Messages of the start-up gate and of the dialogs.
    StringResource{IDS_NO_PASSWORD_REGISTERED,
                   "パスワードが登録されていません。\n新しいパスワードを登録して下さい。"},
    StringResource{IDS_WRONG_PASSWORD, "パスワードが違っています。"},
    StringResource{IDS_PASSWORD_TOO_LONG, "パスワードは半角２０文字までです。"},
    StringResource{IDS_PASSWORD_TOO_SHORT, "パスワードは半角５文字以上で設定して下さい。"},
    StringResource{IDS_OVERWRITE_CODE, "現在、登録済みの公開鍵コードを\n上書きしますか？"},
    StringResource{IDS_PASSWORD_NOT_CP932,
                   "パスワードに使えない文字が含まれています。\n"
                   "Shift-JIS にある文字で入力して下さい。"},
    StringResource{IDS_DRIVE_CHANGE_FAILED, "ドライブ変更に失敗しました。"},
    StringResource{IDS_ARCHIVE_NAME_PROMPT,
                   "\u3000 \"まとめて圧縮\"のオプションが指定されています。"
                   "暗号化後のファイル名を入力して下さい。(\"＊\"部分を指定して下さい。)"},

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

    // Messages and status texts of the processing commands. The commands themselves take
    // them from files/messages.h; the tests keep the two the same.
    StringResource{IDS_NO_CODE_REGISTERED, "公開鍵コードが登録されていません。"},
    StringResource{IDS_ENCRYPTION_CANCELLED, "%1の暗号化はキャンセルされました。"},
    StringResource{IDS_COMPRESSION_CANCELLED, "%1の圧縮はキャンセルされました。"},
    StringResource{IDS_STATUS_COMPRESSING, "%1を圧縮中..."},
    StringResource{IDS_STATUS_PROCESSING, "%1を処理中..."},
    StringResource{IDS_STATUS_RESTORING, "%1を復元中..."},
    StringResource{IDS_STATUS_EXTRACTING, "%1を解凍中..."},
    StringResource{IDS_ASK_DELETE, "%1を削除しますか？"},
    StringResource{IDS_WRITE_ERROR, "ファイル書き込み中にエラーが発生しました。"},
    StringResource{IDS_CANNOT_RESTORE, "指定されたパスワードで復元することができません。"},
    StringResource{
        IDS_RESTORE_TARGET_EXISTS,
        "復元するファイルと同名のファイルが存在します。\n\"%1\"の復元はキャンセルされます。"},
    StringResource{IDS_EXTRACTION_FAILED, "%1の解凍に失敗しました。"},
    StringResource{IDS_ADD_TO_ARCHIVE_CONTINUE, "既存の'%1'に追加されます。\n処理を続けますか？"},
    StringResource{IDS_ADD_TO_ARCHIVE, "既存の'%1'に追加しますか？"},
    StringResource{IDS_ARCHIVE_OR_ENCRYPTED_FOUND,
                   "指定ファイル中に LHAファイルまたは暗号化ファイルが見つかったため、"
                   "作業を中止します。"},
    StringResource{IDS_OUTPUT_NAME_TAKEN,
                   "\"%1\"は既に存在します。\n暗号化ファイルはファイル名\"%2\"で\n作成されます。"},
    StringResource{IDS_UNUSABLE_CODE,
                   "公開鍵コード\"%1\"は使えません。\n"
                   "公開鍵コードは半角の英数字と記号で入力して下さい。"},
    StringResource{
        IDS_NAME_CANNOT_BE_STORED,
        "\"%1\"は、名前が長すぎるか使えない文字を含むため、暗号化ファイルに格納できません。\n"
        "暗号化はキャンセルされました。"},
    StringResource{
        IDS_RESTORE_NOT_VERIFIED,
        "\"%1\"を正しく復元できませんでした。\n公開鍵コードが違うか、ファイルが壊れています。"},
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

constexpr bool IsSortedById() {
    for (std::size_t i = 1; i < kStrings.size(); ++i) {
        if (kStrings[i - 1].id >= kStrings[i].id) {
            return false;
        }
    }
    return true;
}
static_assert(IsSortedById(), "the string table must be in strictly increasing id order");

}  // namespace

std::string_view LoadString(int id) {
    const auto it =
        std::lower_bound(kStrings.begin(), kStrings.end(), id,
                         [](const StringResource& entry, int wanted) { return entry.id < wanted; });
    if (it == kStrings.end() || it->id != id) {
        return {};
    }
    return it->text;
}

std::span<const StringResource> StringTable() {
    return kStrings;
}

}  // namespace morvik::res

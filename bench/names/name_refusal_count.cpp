// Counts the share of (file name, code) pairs whose name the encrypted file's header cannot
// carry: storing the UTF-8 bytes only, as earlier versions did, the CP932 bytes only, and the
// stored form chosen now (CP932 where exact, UTF-8 otherwise, each falling back to the other).
// Prints both side by side with the goal: now at most 1 %.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_codec.h"
#include "files/encrypted_header.h"
#include "files/stored_name.h"
#include "keys/key_code.h"

namespace {

using morvik::base::ConvertText;
using morvik::files::CheckStoredName;
using morvik::files::StoredNameBytes;
using morvik::files::StoredNameProblem;

// Names as people in a Japanese office or home give them: documents, pictures, archives,
// kana and kanji, with and without digits, and a few with characters whose CP932 form is not
// exact (a 0x5C trail byte, the wave dash).
const std::vector<std::string_view> kNames = {
    "報告書.txt",         "議事録.pdf",         "年賀状_54.lzh",     "見積書.xls",
    "請求書.xls",         "納品書.doc",         "予定表.xls",        "ソフト一覧.txt",
    "写真.jpg",           "会議資料.ppt",       "企画書.doc",        "提案書.doc",
    "日報.txt",           "週報.txt",           "月報.xls",          "売上集計.xls",
    "顧客名簿.csv",       "住所録.csv",         "社員名簿.xls",      "名刺.txt",
    "議事メモ.txt",       "打ち合わせ.txt",     "お知らせ.doc",      "案内状.doc",
    "招待状.doc",         "挨拶状.txt",         "履歴書.doc",        "職務経歴書.doc",
    "契約書.pdf",         "仕様書.doc",         "設計書.doc",        "手順書.txt",
    "マニュアル.pdf",     "取扱説明書.pdf",     "説明資料.ppt",      "発表資料.ppt",
    "家計簿.xls",         "旅行写真.jpg",       "運動会.jpg",        "卒業式.jpg",
    "入学式.jpg",         "誕生日.jpg",         "子供の写真.jpg",    "風景.bmp",
    "地図.bmp",           "年賀状.lzh",         "暑中見舞い.doc",    "メモ.txt",
    "日記.txt",           "読書感想文.txt",     "宿題.doc",          "レポート.doc",
    "卒業論文.doc",       "研究資料.lzh",       "実験データ.csv",    "測定結果.xls",
    "アンケート.xls",     "集計結果.xls",       "在庫一覧.xls",      "発注書.xls",
    "注文書.xls",         "領収書.pdf",         "経費精算.xls",      "出張報告.doc",
    "勤務表.xls",         "シフト表.xls",       "時間割.xls",        "連絡網.doc",
    "名簿_2024.csv",      "バックアップ.lzh",   "プログラム.lzh",    "ゲーム.lzh",
    "音楽.mid",           "新しいフォルダ.lzh", "新規文書.txt",      "原稿.txt",
    "小説.txt",           "詩集.txt",           "料理のレシピ.txt",  "献立表.xls",
    "パスワード一覧.txt", "ｱﾝｹｰﾄ集計.xls",      "申込書〜第2版.doc", "表紙.bmp",
};

// Codes of 40 passwords of 5 to 12 letters and digits, as DeriveKeyCode gives them. The
// passwords come from a fixed pseudo-random sequence, so every run counts the same pairs.
std::vector<std::string> Codes() {
    constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint32_t state = 20241220;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<std::string> codes;
    while (codes.size() < 40) {
        std::string password(5 + next() % 8, ' ');
        for (char& ch : password) {
            ch = kAlphabet[next() % kAlphabet.size()];
        }
        if (const std::optional<std::string> code = morvik::keys::DeriveKeyCode(password)) {
            codes.push_back(*code);
        }
    }
    return codes;
}

double Percent(std::size_t part, std::size_t whole) {
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

int main() {
    const std::vector<std::string> codes = Codes();
    std::size_t pairs = 0;
    std::size_t utf8_refused = 0;
    std::size_t cp932_refused = 0;
    std::size_t now_refused = 0;
    std::size_t cp932_stored = 0;
    for (const std::string_view name : kNames) {
        const std::optional<std::string> cp932 = ConvertText(name, "UTF-8", "CP932");
        for (const std::string& code : codes) {
            ++pairs;
            if (CheckStoredName(code, name) != StoredNameProblem::kNone) {
                ++utf8_refused;
            }
            if (!cp932 || CheckStoredName(code, *cp932) != StoredNameProblem::kNone) {
                ++cp932_refused;
            }
            const std::optional<std::string> stored = StoredNameBytes(code, name);
            if (!stored) {
                ++now_refused;
                std::printf("  refused now: %.*s with code %s\n", static_cast<int>(name.size()),
                            name.data(), code.c_str());
            } else if (*stored != name) {
                ++cp932_stored;
            }
        }
    }
    const double now_share = Percent(now_refused, pairs);
    std::printf("%zu names x %zu codes = %zu pairs\n", kNames.size(), codes.size(), pairs);
    std::printf("%-34s %8s %8s\n", "stored form", "refused", "share");
    std::printf("%-34s %8zu %7.1f %%\n", "UTF-8 only (before)", utf8_refused,
                Percent(utf8_refused, pairs));
    std::printf("%-34s %8zu %7.1f %%\n", "CP932 only (any that converts)", cp932_refused,
                Percent(cp932_refused, pairs));
    std::printf("%-34s %8zu %7.1f %%\n", "CP932 or UTF-8, either way (now)", now_refused,
                now_share);
    std::printf("pairs stored as CP932 now: %zu (%.1f %%)\n", cp932_stored,
                Percent(cp932_stored, pairs));
    const bool pass = now_share <= 1.0;
    std::printf("goal: refused now at most 1 %% of pairs: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

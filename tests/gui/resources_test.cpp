/*
 * Checks the tables from which the menu, the toolbar, the shortcuts, the texts and the dialogs are
 * built. Most tests walk a whole table, so a new entry is checked without a new test, but the
 * stated counts and id sets must be changed together with the tables. Failures name the id or text
 * concerned, and EXPECT lets the walk go on to report further entries. The last test measures
 * texts in pixels and therefore depends on the Japanese font being installed.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include "framework/dialog_font.h"
#include "framework/dialog_units.h"
#include "framework/resource_text.h"
#include "res/dialog_templates.h"
#include "res/main_frame_resources.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace morvik::res {
namespace {

// The length is passed along because a string_view need not end with a null character.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TEST(StringTable, FindsEveryEntryByIdAndNothingElse) {
    std::set<int> ids;
    for (const StringResource& entry : StringTable()) {
        // insert() returns false in second when the id is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(ids.insert(entry.id).second) << "a second entry for " << entry.id;
        EXPECT_FALSE(entry.text.empty()) << entry.id;
    }
    // A few texts as the person reads them, stated here on their own.
    const std::pair<int, std::string_view> texts[] = {
        {IDS_OUTPUT_NAME_TAKEN,
         "\"%1\"は既に存在します。\n暗号化ファイルはファイル名\"%2\"で\n作成されます。"},
        {IDS_WRITE_ERROR, "ファイル書き込み中にエラーが発生しました。"},
        {IDS_WRONG_PASSWORD, "パスワードが違っています。"},
        {IDS_ENCRYPTION_CANCELLED, "%1の暗号化はキャンセルされました。"},
        {IDS_ASK_DELETE, "%1を削除しますか？"},
        {IDS_LABEL_COMPRESS_EACH, "圧縮:一つずつ"},
        {ID_FILE_SIMPLE_ENCRYPT, "あなたの公開鍵で暗号化"},
    };
    for (const auto& [id, text] : texts) {
        EXPECT_EQ(LoadString(id), text) << id;
    }
    // An unknown id gives an empty text, not an error. The prompt test below relies on this to
    // tell commands that have no prompt.
    EXPECT_TRUE(LoadString(0).empty());
    EXPECT_TRUE(LoadString(99999).empty());
    EXPECT_EQ(framework::ResourceString(IDS_PARSE_STRING_SIZE).arg(QStringLiteral("255")),
              QStringLiteral("255 文字数よりも少なく入力してください。"));
}

TEST(StringTable, EveryMenuCommandWithAPromptHasOne) {
    // The three commands without a prompt have none in the original either.
    const std::set<int> without_prompt = {ID_OPTION_DELETE, ID_OPTION_COMPRESS, ID_VIEW_FIXED_SIZE};
    for (const MenuEntry& entry : MainMenu()) {
        if (entry.kind != MenuEntryKind::kItem) {
            continue;
        }
        // Comparing the two conditions checks both directions: a prompt that is missing fails, and
        // so does one on a command listed as having none.
        EXPECT_EQ(LoadString(entry.command).empty(), without_prompt.contains(entry.command))
            << Q(entry.text).toStdString();
    }
}

// The menu is a flat list in which a popup opens a level and an end entry closes it. A popup, one
// item and an end give the depths 1, 1 and 0.
TEST(Menu, NestsAndShowsEachMnemonicAsALetterInParentheses) {
    int depth = 0;
    int items = 0;
    // Some text without an ampersand, then one capital letter as in (&F), then an optional
    // ellipsis. "ファイル(&F)" matches, "&File" does not.
    const QRegularExpression mnemonic(QStringLiteral("^[^&]+\\(&[A-Z]\\)(\\.\\.\\.)?$"));
    for (const MenuEntry& entry : MainMenu()) {
        switch (entry.kind) {
            case MenuEntryKind::kPopup:
                ++depth;
                EXPECT_TRUE(mnemonic.match(Q(entry.text)).hasMatch())
                    << Q(entry.text).toStdString();
                break;
            case MenuEntryKind::kEndPopup:
                --depth;
                // Checked at each end entry, because an end before its popup would go to -1 and
                // back to 0 and pass the final check.
                EXPECT_GE(depth, 0);
                break;
            case MenuEntryKind::kItem:
                ++items;
                // An item at depth 0 would stand in the menu bar itself, outside a popup.
                EXPECT_GE(depth, 1);
                EXPECT_TRUE(mnemonic.match(Q(entry.text)).hasMatch())
                    << Q(entry.text).toStdString();
                break;
            case MenuEntryKind::kSeparator:
                EXPECT_GE(depth, 1);
                break;
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(items, 12);
}

TEST(Menu, ItemsThatOpenADialogEndWithEllipsis) {
    // Both directions count here too: a listed command needs the ellipsis and an unlisted one must
    // not have it. A new item that opens a dialog has to be added.
    const std::set<int> open_dialogs = {
        ID_FILE_RESTORE,  ID_FILE_ENCRYPT,    ID_FILE_SIMPLE_ENCRYPT,
        ID_OPTION_DELETE, ID_OPTION_COMPRESS, ID_REGISTER_PASSWORD,
        ID_APP_ABOUT};
    for (const MenuEntry& entry : MainMenu()) {
        if (entry.kind == MenuEntryKind::kItem) {
            EXPECT_EQ(Q(entry.text).endsWith(QStringLiteral("...")),
                      open_dialogs.contains(entry.command))
                << Q(entry.text).toStdString();
        }
    }
}

TEST(Accelerators, AreValidKeySequences) {
    std::set<QString> seen;
    for (const Accelerator& accelerator : MainAccelerators()) {
        // PortableText reads the key names the same way whatever the platform or language.
        const QKeySequence keys(Q(accelerator.keys), QKeySequence::PortableText);
        // A QKeySequence can hold several key presses in a row; "Ctrl+K, Ctrl+O" would count 2. An
        // accelerator must be a single one.
        EXPECT_EQ(keys.count(), 1) << accelerator.keys;
        EXPECT_NE(keys[0].key(), Qt::Key_unknown) << accelerator.keys;
        // The parsed form is compared, not the table's text, so two spellings of the same keys
        // still count as a duplicate.
        EXPECT_TRUE(seen.insert(keys.toString(QKeySequence::PortableText)).second)
            << "duplicate " << accelerator.keys;
    }
    EXPECT_EQ(seen.size(), 13u);
}

TEST(Toolbar, ButtonsUseImagesOfTheStrip) {
    int buttons = 0;
    for (const ToolbarButton& button : MainToolbar()) {
        if (button.command == ID_SEPARATOR) {
            EXPECT_EQ(button.image, -1);
            continue;
        }
        // Separators do not advance the count, so the buttons must use images 0 to 5 in order. Six
        // buttons and two separators make the eight entries below.
        EXPECT_EQ(button.image, buttons++);
    }
    EXPECT_EQ(buttons, 6);
    EXPECT_EQ(MainToolbar().size(), 8u);
}

TEST(Images, ToolbarImagesAndIconsLoadWithTheirSizes) {
    for (int i = 0; i < kToolbarImageCount; ++i) {
        const QImage image = framework::ToolbarImage(i).toImage();
        // ASSERT, because the pixel reads below need a loaded image.
        ASSERT_FALSE(image.isNull()) << i;
        EXPECT_EQ(image.size(), QSize(kToolbarImageWidth, kToolbarImageHeight)) << i;
        // Drawn on a transparent ground, with something in it.
        EXPECT_EQ(qAlpha(image.pixel(0, kToolbarImageHeight - 1)) == 0 ||
                      qAlpha(image.pixel(kToolbarImageWidth - 1, 0)) == 0,
                  true)
            << i;
        // An image filled with a single colour would have equal pixels here.
        EXPECT_NE(image.pixel(8, 7), image.pixel(0, 14)) << i;
    }
    EXPECT_EQ(framework::ToolbarStrip().size(),
              QSize(kToolbarImageWidth * kToolbarImageCount, kToolbarImageHeight));
    for (const int icon : {IDR_MAINFRAME, IDI_ABOUT}) {
        EXPECT_EQ(framework::ResourceIcon(icon).size(), QSize(32, 32)) << icon;
    }
    EXPECT_TRUE(framework::ResourceIcon(12345).isNull());
}

TEST(DialogTemplates, HaveUniqueIdsAndControlsInsideTheDialog) {
    std::set<int> template_ids;
    for (const DialogTemplate& t : DialogTemplates()) {
        EXPECT_TRUE(template_ids.insert(t.id).second);
        // Compares addresses: the lookup must return the table's own entry, not a copy or another
        // template with the same id.
        EXPECT_EQ(FindDialogTemplate(t.id), &t);
        // Starts empty for each template, since ids need to be unique only within a dialog;
        // IDC_PASSWORD, for one, serves in two dialogs.
        std::set<int> ids;
        for (const ControlTemplate& c : t.controls) {
            // IDC_STATIC may be shared by several controls of one dialog, so it is left out of the
            // check.
            if (c.id != IDC_STATIC) {
                EXPECT_TRUE(ids.insert(c.id).second) << t.id << "/" << c.id;
            }
            // Touching the edge is allowed: x = 10 with a width of 50 fits a dialog 60 wide.
            EXPECT_LE(c.rect.x + c.rect.width, t.rect.width) << t.id << "/" << c.id;
            // The drive box's height is that of its dropped list, which may leave the view.
            if (c.kind != ControlKind::kComboBox) {
                EXPECT_LE(c.rect.y + c.rect.height, t.rect.height) << t.id << "/" << c.id;
            }
        }
    }
    EXPECT_EQ(template_ids,
              (std::set<int>{IDD_ABOUTBOX, IDD_PASSWORD_REGISTER, IDD_ENCRYPT, IDD_FILE_BROWSER,
                             IDD_DELETE_OPTIONS, IDD_COMPRESS_OPTIONS, IDD_ARCHIVE_NAME,
                             IDD_STARTUP_PASSWORD}));
    EXPECT_EQ(FindDialogTemplate(999), nullptr);
}

// Every text must fit its control with the dialogs' real font: a check box or radio button
// needs its indicator beside the text, a static text may wrap onto the lines it has.
TEST(DialogTemplates, EveryTextFitsItsControlWithTheDialogFont) {
    if (framework::JapaneseFontFamily().isEmpty()) {
        // On the build server a missing font is a failure, since a skip there would let the run
        // pass with no text measured. Elsewhere the test is only skipped.
        if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") {
            FAIL() << "the Japanese font (fonts-ipafont-gothic) is not installed";
        }
        GTEST_SKIP() << "the Japanese font (fonts-ipafont-gothic) is not installed";
    }
    // Never shown; it only lets the current style report the indicator's width and its gap to the
    // label, which are used for radio buttons as well.
    QCheckBox probe;
    QStyleOptionButton option;
    option.initFrom(&probe);
    const QStyle* style = probe.style();
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, &probe) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, &probe);
    for (const DialogTemplate& t : DialogTemplates()) {
        const QFont font = framework::DialogFont(t.font_face, t.font_points);
        const QFontMetrics metrics(font);
        // Dialog units depend on the font, so the units and the text metrics must come from the
        // same one, or the comparison would mix two scales.
        const framework::DialogUnits units(font);
        for (const ControlTemplate& c : t.controls) {
            // The ampersand marks the mnemonic and is not drawn as a character: "(&O)" is measured
            // as "(O)".
            const QString text = Q(c.text).remove(QLatin1Char('&'));
            if (text.isEmpty()) {
                continue;
            }
            const QRect rect = units.ToPixels(c.rect);
            const int width = metrics.horizontalAdvance(text);
            switch (c.kind) {
                case ControlKind::kAutoCheckBox:
                case ControlKind::kAutoRadioButton:
                    EXPECT_LE(width + indicator, rect.width()) << t.id << "/" << c.id;
                    break;
                case ControlKind::kPushButton:
                case ControlKind::kDefPushButton:
                case ControlKind::kGroupBox:
                    // At least 8 pixels of the width must stay free: a text of 60 pixels needs a
                    // control of 68.
                    EXPECT_LE(width + 8, rect.width()) << t.id << "/" << c.id;
                    break;
                case ControlKind::kLText: {
                    // The height of 10000 leaves room for any number of wrapped lines, so the
                    // result is the height the text really needs at the control's width.
                    const QRect needed = metrics.boundingRect(
                        QRect(0, 0, rect.width(), 10000), Qt::TextWordWrap | Qt::AlignLeft, text);
                    EXPECT_LE(needed.height(), rect.height()) << t.id << "/" << c.id;
                    // Wrapping breaks only where a line may end, so a long unbroken word can still
                    // be wider than the control.
                    EXPECT_LE(needed.width(), rect.width()) << t.id << "/" << c.id;
                    break;
                }
                default:
                    break;
            }
        }
    }
}

}  // namespace
}  // namespace morvik::res

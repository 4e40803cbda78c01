/*
 * Builds the menu and the toolbar from the resource tables, with one QAction per command shared by
 * both. Get creates an action on first request and hands out the same one afterwards, so a text,
 * icon or check state set once shows in each place the action appears. BuildMenu supplies texts
 * and tool tips, FillToolBar the icons. The frame connects the actions after BuildMenu and before
 * FillToolBar, so a command that first appears in the toolbar table would get a button that
 * triggers nothing.
 */
#include "shell/menu_builder.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <array>
#include <utility>
#include <vector>

#include "framework/resource_text.h"
#include "res/main_frame_resources.h"
#include "res/resource_ids.h"

namespace morvik::shell {

namespace {

// The array size is written out, so a new command needs both a row and a higher count.
constexpr std::array<std::pair<int, const char*>, 12> kCommandNames = {{
    {res::ID_FILE_RESTORE, "ID_FILE_RESTORE"},
    {res::ID_FILE_ENCRYPT, "ID_FILE_ENCRYPT"},
    {res::ID_FILE_SIMPLE_ENCRYPT, "ID_FILE_SIMPLE_ENCRYPT"},
    {res::ID_REGISTER_PASSWORD, "ID_REGISTER_PASSWORD"},
    {res::ID_VIEW_STAY_FRONT, "ID_VIEW_STAY_FRONT"},
    {res::ID_OPTION_DELETE, "ID_OPTION_DELETE"},
    {res::ID_OPTION_COMPRESS, "ID_OPTION_COMPRESS"},
    {res::ID_VIEW_FIXED_SIZE, "ID_VIEW_FIXED_SIZE"},
    {res::ID_APP_ABOUT, "ID_APP_ABOUT"},
    {res::ID_APP_EXIT, "ID_APP_EXIT"},
    {res::ID_VIEW_TOOLBAR, "ID_VIEW_TOOLBAR"},
    {res::ID_VIEW_STATUS_BAR, "ID_VIEW_STATUS_BAR"},
}};

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A button's tool tip names the command without the menu's mnemonic "(&F)" and the "..." of an
// item that opens a dialog.
QString ToolTipOf(QString text) {
    // The dots go first because the mnemonic pattern is anchored to the end: "Delete(&D)..."
    // becomes "Delete(&D)", then "Delete". In the other order the pattern would miss and
    // "Delete(D)" would remain.
    if (text.endsWith(QStringLiteral("..."))) {
        text.chop(3);
    }
    static const QRegularExpression kMnemonic(QStringLiteral("\\(&[^)]*\\)$"));
    text.remove(kMnemonic);
    // Handles a mnemonic inside the word: "&Copy" becomes "Copy".
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

}  // namespace

QString CommandName(int command) {
    for (const auto& [id, name] : kCommandNames) {
        if (id == command) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

CommandActions::CommandActions(QMainWindow& frame) : frame_(frame) {}

QAction* CommandActions::Action(int command) const {
    const auto it = actions_.find(command);
    return it != actions_.end() ? it->second : nullptr;
}

QAction* CommandActions::Get(int command) {
    if (QAction* existing = Action(command)) {
        return existing;
    }
    // The frame is the parent and so deletes the action; removing a toolbar leaves it alive for
    // the menu.
    auto* action = new QAction(&frame_);
    action->setObjectName(CommandName(command));
    action->setData(command);
    // Commands without a prompt show the empty text, as the idle text returns only when the
    // menu closes.
    action->setStatusTip(framework::ResourceString(command));
    // Images belong to the toolbar; the menu shows none.
    action->setIconVisibleInMenu(false);
    actions_.emplace(command, action);
    return action;
}

void CommandActions::BuildMenu(QMenuBar& menu_bar) {
    // Stack of the popups not yet ended, innermost last. Popup A, popup B, end, item puts B inside
    // A and the item in A, after B.
    std::vector<QMenu*> open;
    for (const res::MenuEntry& entry : res::MainMenu()) {
        switch (entry.kind) {
            case res::MenuEntryKind::kPopup: {
                QMenu* menu = open.empty() ? menu_bar.addMenu(Text(entry.text))
                                           : open.back()->addMenu(Text(entry.text));
                open.push_back(menu);
                break;
            }
            case res::MenuEntryKind::kEndPopup:
                if (!open.empty()) {
                    open.pop_back();
                }
                break;
            case res::MenuEntryKind::kSeparator:
                if (!open.empty()) {
                    open.back()->addSeparator();
                }
                break;
            case res::MenuEntryKind::kItem: {
                QAction* action = Get(entry.command);
                action->setText(Text(entry.text));
                action->setToolTip(ToolTipOf(Text(entry.text)));
                if (!open.empty()) {
                    // An item outside a popup still gets its action, but no place in the menu.
                    open.back()->addAction(action);
                }
                break;
            }
        }
    }
}

void CommandActions::FillToolBar(QToolBar& tool_bar) {
    for (const res::ToolbarButton& button : res::MainToolbar()) {
        if (button.command == res::ID_SEPARATOR) {
            tool_bar.addSeparator();
            continue;
        }
        // When the frame fills a re-created toolbar, this finds the existing actions, and the next
        // line puts the table's images back.
        QAction* action = Get(button.command);
        action->setIcon(framework::ToolbarImage(button.image));
        tool_bar.addAction(action);
    }
}

void CommandActions::SetButtonImage(int command, int image) {
    // Looks up with Action, not Get, so that an unknown command is ignored rather than created.
    if (QAction* action = Action(command)) {
        action->setIcon(framework::ToolbarImage(image));
    }
}

}  // namespace morvik::shell

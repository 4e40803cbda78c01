#pragma once

#include <QString>
#include <map>

class QAction;
class QMainWindow;
class QMenuBar;
class QToolBar;

namespace morvik::shell {

// The name of a command's action, for tests and for finding it again: "ID_FILE_RESTORE" for
// 32768 and so on; empty for a command the menu and toolbar do not have.
QString CommandName(int command);

// One action per command of menu 2 and of the toolbar, each named by its command and carrying
// its status-bar prompt. The menu and the toolbar share them, so that a checked command shows
// a check mark and a pressed button at once.
class CommandActions {
  public:
    explicit CommandActions(QMainWindow& frame);

    QAction* Action(int command) const;
    const std::map<int, QAction*>& all() const { return actions_; }

    // Menu 2 into the frame's menu bar.
    void BuildMenu(QMenuBar& menu_bar);
    // The toolbar's 8 entries, each button with its image of the strip.
    void FillToolBar(QToolBar& tool_bar);
    // Gives toolbar button 0 another image of the strip.
    void SetButtonImage(int command, int image);

  private:
    QAction* Get(int command);

    QMainWindow& frame_;
    std::map<int, QAction*> actions_;  // owned by the frame
};

}  // namespace morvik::shell

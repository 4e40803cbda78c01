#pragma once

class QWidget;

namespace morvik::shell {

// Makes a top-level window stay above others, or lets it go back to the normal stacking,
// without destroying its native window: the window keeps its id, its place in a taskbar and the
// keyboard focus, and is neither activated nor moved. The widget's own flags record the state,
// so that windows it owns follow it.
void SetStaysOnTop(QWidget& window, bool on);

}  // namespace morvik::shell

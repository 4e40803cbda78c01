#pragma once

#include <QStatusBar>
#include <QString>
#include <cstdint>

namespace morvik::shell {

class PaneLabel;

// The main frame's status bar: one message pane (indicator 0) of a width that the frame sets.
// Texts are painted at once, without running the event loop, so that a status set just before
// long work is visible while it runs.
class StatusBar : public QStatusBar {
    Q_OBJECT

  public:
    explicit StatusBar(QWidget* parent);

    // Pane 0: its text, repainted now; it ends any interruption and drops the progress. A text
    // wider than the pane is shown shortened in its middle, so that the end (the progress, what
    // is being done) stays visible.
    void SetPaneText(const QString& text);
    // The whole text of the pane as shown, progress included.
    QString PaneText() const { return shown_; }
    // Long work: how far the work that the pane names has got, shown after its text.
    void ShowProgress(std::uint64_t done, std::uint64_t total);
    // The work has returned: its text stays, without a progress figure, which could say 100 %
    // for work that stopped early.
    void EndProgress();
    // Shows text over the pane's own (a menu prompt, a refusal) until EndInterruption or the
    // next SetPaneText; progress meanwhile is kept for later.
    void Interrupt(const QString& text);
    // The pane's own text with its progress again.
    void EndInterruption();
    bool interrupted() const { return interrupted_; }
    // Pane 0's width, in pixels. It is the width the pane asks for, never a minimum: a window
    // narrower than it gives the pane what there is, and can always be made smaller.
    void SetPaneWidth(int pixels);
    int PaneWidth() const;
    // What the pane shows now, shortened to its width.
    QString ShownText() const;

  private:
    void Show(const QString& text);

    PaneLabel* pane_;
    QString text_;    // without the progress
    QString figure_;  // the progress, "(37%)", or empty
    QString shown_;   // what the pane shows
    bool interrupted_ = false;
};

// The progress figure shown after a status text: "(37%)"; empty when total is 0.
QString ProgressText(std::uint64_t done, std::uint64_t total);

}  // namespace morvik::shell

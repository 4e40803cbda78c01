#pragma once

#include <QStatusBar>
#include <QString>
#include <cstdint>

class QLabel;

namespace morvik::shell {

// The main frame's status bar: one message pane (indicator 0) of a width that the frame sets.
// Texts are painted at once, without running the event loop, so that a status set just before
// long work is visible while it runs.
class StatusBar : public QStatusBar {
    Q_OBJECT

  public:
    explicit StatusBar(QWidget* parent);

    // Pane 0: its text, repainted now. A text wider than the pane is shown shortened in its
    // middle, so that the end (the progress, what is being done) stays visible.
    void SetPaneText(const QString& text);
    // The whole text of the pane, progress included.
    QString PaneText() const { return shown_; }
    // Long work: how far the work that the pane names has got, shown after its text.
    void ShowProgress(std::uint64_t done, std::uint64_t total);
    // Pane 0's width, in pixels.
    void SetPaneWidth(int pixels);
    int PaneWidth() const;

  private:
    void Show(const QString& text);

    QLabel* pane_;
    QString text_;   // without the progress
    QString shown_;  // with it
};

// The progress figure shown after a status text: "(37%)"; empty when total is 0.
QString ProgressText(std::uint64_t done, std::uint64_t total);

}  // namespace morvik::shell

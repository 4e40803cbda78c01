/*
 * Keeps the pane's own text, its progress figure and the text now shown apart, so that an
 * interruption can cover the first two and give them back. Changes of text go through Show to the
 * PaneLabel, which holds the whole text and displays a copy cut to its width.
 */
#include "shell/status_bar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <algorithm>

#include "res/resource_ids.h"

namespace morvik::shell {

// A sunken text pane that asks for a width without insisting on it, and shortens its text in
// the middle to the width it gets.
class PaneLabel : public QLabel {
  public:
    explicit PaneLabel(QWidget* parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    // A negative width counts as 0. updateGeometry tells the layout that sizeHint has changed.
    void SetWantedWidth(int pixels) {
        wanted_width_ = std::max(0, pixels);
        updateGeometry();
        Elide();
    }
    int wanted_width() const { return wanted_width_; }
    void SetWholeText(const QString& text) {
        whole_text_ = text;
        setToolTip(text);
        Elide();
    }

    QSize sizeHint() const override { return QSize(wanted_width_, QLabel::sizeHint().height()); }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Elide();
    }

  private:
    // Starts from whole_text_, since text() may already be shortened; so a wider pane gets its
    // middle back. With 100 pixels wanted, 80 given and a frame of 1, the room is 80 - 2 - 4 = 74.
    void Elide() {
        // The frame and the label's margins take a few pixels of the pane's width.
        const int room = std::min(width(), wanted_width_) - 2 * frameWidth() - 4;
        setText(fontMetrics().elidedText(whole_text_, Qt::ElideMiddle, std::max(room, 0)));
    }

    int wanted_width_ = 0;
    QString whole_text_;
};

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), pane_(new PaneLabel(this)) {
    setObjectName(QStringLiteral("AFX_IDW_STATUS_BAR"));
    setSizeGripEnabled(false);
    pane_->setObjectName(QStringLiteral("pane0"));
    pane_->setProperty("morvik_id", res::ID_SEPARATOR);
    pane_->setTextFormat(Qt::PlainText);
    pane_->setFrameShape(QFrame::Panel);
    pane_->setFrameShadow(QFrame::Sunken);
    addWidget(pane_);
}

void StatusBar::SetPaneText(const QString& text) {
    text_ = text;
    figure_.clear();
    interrupted_ = false;
    Show(text);
}

void StatusBar::ShowProgress(std::uint64_t done, std::uint64_t total) {
    figure_ = ProgressText(done, total);
    // EndInterruption serves as the plain redraw of text and figure. During an interruption it
    // must not run, or it would remove the text laid over the pane.
    if (!interrupted_) {
        EndInterruption();
    }
}

void StatusBar::EndProgress() {
    figure_.clear();
    if (!interrupted_) {
        EndInterruption();
    }
}

void StatusBar::Interrupt(const QString& text) {
    interrupted_ = true;
    Show(text);
}

void StatusBar::EndInterruption() {
    interrupted_ = false;
    Show(figure_.isEmpty() ? text_ : text_ + QLatin1Char(' ') + figure_);
}

void StatusBar::Show(const QString& text) {
    shown_ = text;
    pane_->SetWholeText(text);
    pane_->repaint();
}

void StatusBar::SetPaneWidth(int pixels) {
    pane_->SetWantedWidth(pixels);
    if (QLayout* bar_layout = layout()) {
        // Applies the new width now; otherwise the layout would wait for the event loop and the
        // repaint below would draw the old size.
        bar_layout->activate();
    }
    pane_->repaint();
}

int StatusBar::PaneWidth() const {
    return pane_->wanted_width();
}

QString StatusBar::ShownText() const {
    return pane_->text();
}

QString ProgressText(std::uint64_t done, std::uint64_t total) {
    if (total == 0) {
        return {};
    }
    // Division rounds down, so 199 of 200 gives 19900 / 200 = 99, and 100 appears only once done
    // reaches total. A done beyond total also shows 100.
    const std::uint64_t percent = done >= total ? 100 : done * 100 / total;
    return QStringLiteral("(%1%)").arg(percent);
}

}  // namespace morvik::shell

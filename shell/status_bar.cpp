#include "shell/status_bar.h"

#include <QFontMetrics>
#include <QLabel>

#include "res/resource_ids.h"

namespace morvik::shell {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), pane_(new QLabel(this)) {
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
    Show(text);
}

void StatusBar::ShowProgress(std::uint64_t done, std::uint64_t total) {
    const QString figure = ProgressText(done, total);
    Show(figure.isEmpty() ? text_ : text_ + QLatin1Char(' ') + figure);
}

void StatusBar::Show(const QString& text) {
    shown_ = text;
    // The frame and the label's margins take a few pixels of the pane's width.
    const int room = pane_->minimumWidth() - 2 * pane_->frameWidth() - 4;
    pane_->setText(pane_->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(room, 0)));
    pane_->setToolTip(text);
    pane_->repaint();
}

void StatusBar::SetPaneWidth(int pixels) {
    pane_->setFixedWidth(std::max(0, pixels));
    Show(shown_);
}

int StatusBar::PaneWidth() const {
    return pane_->minimumWidth();
}

QString ProgressText(std::uint64_t done, std::uint64_t total) {
    if (total == 0) {
        return {};
    }
    const std::uint64_t percent = done >= total ? 100 : done * 100 / total;
    return QStringLiteral("(%1%)").arg(percent);
}

}  // namespace morvik::shell

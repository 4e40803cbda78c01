#include "shell/status_bar.h"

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
    pane_->setText(text);
    pane_->repaint();
}

QString StatusBar::PaneText() const {
    return pane_->text();
}

void StatusBar::ShowProgress(std::uint64_t done, std::uint64_t total) {
    const QString figure = ProgressText(done, total);
    pane_->setText(figure.isEmpty() ? text_ : text_ + QLatin1Char(' ') + figure);
    pane_->repaint();
}

void StatusBar::SetPaneWidth(int pixels) {
    pane_->setFixedWidth(std::max(0, pixels));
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

#include "framework/template_edit.h"

#include <QFocusEvent>

namespace morvik::framework {

TemplateEdit::TemplateEdit(bool keep_selection, QWidget* parent)
    : QLineEdit(parent), keep_selection_(keep_selection) {}

void TemplateEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit focusEntered();
}

void TemplateEdit::focusOutEvent(QFocusEvent* event) {
    const int start = selectionStart();
    const int length = selectionLength();
    QLineEdit::focusOutEvent(event);
    // A line edit drops its selection when it loses the focus; a field that keeps its
    // selection visible gets it back, so that a Copy button still sees it.
    if (keep_selection_ && start >= 0 && length > 0 && !hasSelectedText()) {
        setSelection(start, length);
    }
}

}  // namespace morvik::framework

#pragma once

#include <QLineEdit>

namespace morvik::framework {

// The edit control of a dialog template: a line edit that reports when it receives the focus
// (after its own focus handling, so that a handler's selection is the one that stays) and
// that can keep its selection when the focus moves elsewhere.
class TemplateEdit : public QLineEdit {
    Q_OBJECT

  public:
    TemplateEdit(bool keep_selection, QWidget* parent);

  signals:
    void focusEntered();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool keep_selection_;
};

}  // namespace morvik::framework

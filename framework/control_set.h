#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <vector>

#include "framework/dialog_units.h"
#include "res/resource_types.h"

class QButtonGroup;

namespace morvik::framework {

// The controls of a dialog template, created as children of a widget: each at its template
// position converted from dialog units with the template font's metrics, with the template's
// styles, tab order and radio groups, and found by its control id.
class ControlSet {
  public:
    ControlSet(QWidget& parent, const res::DialogTemplate& dialog_template);
    ~ControlSet();
    ControlSet(const ControlSet&) = delete;
    ControlSet& operator=(const ControlSet&) = delete;

    const res::DialogTemplate& dialog_template() const { return template_; }
    const DialogUnits& units() const { return units_; }
    // The size of the template in pixels.
    QSize size() const;

    // The first control with the id, or nullptr.
    QWidget* Item(int id) const;
    template <class T>
    T* ItemAs(int id) const {
        return qobject_cast<T*>(Item(id));
    }
    // All controls, in template order.
    const std::vector<QWidget*>& controls() const { return controls_; }
    // The first control that the Tab key reaches, or nullptr.
    QWidget* FirstTabStop() const;

  private:
    QWidget* Create(QWidget& parent, const res::ControlTemplate& control);

    const res::DialogTemplate& template_;
    DialogUnits units_;
    std::vector<QWidget*> controls_;  // owned by the parent widget
    std::vector<std::unique_ptr<QButtonGroup>> radio_groups_;
};

}  // namespace morvik::framework

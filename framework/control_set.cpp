#include "framework/control_set.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "framework/dialog_font.h"
#include "framework/resource_text.h"
#include "framework/template_edit.h"

namespace morvik::framework {

namespace {

using res::ControlKind;

bool Has(std::uint32_t style, res::Style flag) {
    return (style & static_cast<std::uint32_t>(flag)) != 0;
}

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Tab stops take the focus from the Tab key and from the mouse; other controls that can be
// operated take it only from the mouse; static controls never.
Qt::FocusPolicy FocusPolicyOf(const res::ControlTemplate& control) {
    switch (control.kind) {
        case ControlKind::kLText:
        case ControlKind::kIcon:
        case ControlKind::kGroupBox:
            return Qt::NoFocus;
        default:
            return Has(control.style, res::kTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    }
}

// Gives the parent the template's font, from which the controls inherit it and the dialog
// units take their metrics.
QFont ApplyTemplateFont(QWidget& parent, const res::DialogTemplate& dialog_template) {
    parent.setFont(DialogFont(dialog_template.font_face, dialog_template.font_points));
    return parent.font();
}

}  // namespace

ControlSet::ControlSet(QWidget& parent, const res::DialogTemplate& dialog_template)
    : template_(dialog_template), units_(ApplyTemplateFont(parent, dialog_template)) {
    QButtonGroup* radio_group = nullptr;
    QWidget* previous_focusable = nullptr;
    std::vector<QWidget*> frames;
    for (const res::ControlTemplate& control : template_.controls) {
        // A control marked as starting a group ends the radio group before it.
        if (Has(control.style, res::kGroup)) {
            radio_group = nullptr;
        }
        QWidget* widget = Create(parent, control);
        widget->setProperty("morvik_id", control.id);
        widget->setFocusPolicy(FocusPolicyOf(control));
        widget->setEnabled(!Has(control.style, res::kDisabled));
        if (control.kind == ControlKind::kAutoRadioButton) {
            if (radio_group == nullptr) {
                radio_groups_.push_back(std::make_unique<QButtonGroup>());
                radio_group = radio_groups_.back().get();
                radio_group->setExclusive(true);
                // Only the checked button takes the focus from Tab; with none checked the
                // group is passed by, as the template's buttons are no tab stops.
                QObject::connect(radio_group, &QButtonGroup::buttonToggled, radio_group,
                                 [group = radio_group](QAbstractButton*, bool) {
                                     for (QAbstractButton* button : group->buttons()) {
                                         button->setFocusPolicy(button->isChecked()
                                                                    ? Qt::StrongFocus
                                                                    : Qt::ClickFocus);
                                     }
                                 });
            }
            // Auto-exclusive buttons of a group are what Qt's own arrow-key handling moves
            // between, checking each in turn, without leaving the group.
            auto* radio = static_cast<QRadioButton*>(widget);
            radio->setAutoExclusive(true);
            radio_group->addButton(radio, control.id);
        }
        if (control.kind == ControlKind::kGroupBox) {
            frames.push_back(widget);
        }
        // Every control that can take the focus follows the template order in the focus
        // chain; Tab stops only at those whose policy allows it.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous_focusable != nullptr) {
                QWidget::setTabOrder(previous_focusable, widget);
            }
            previous_focusable = widget;
        }
        controls_.push_back(widget);
    }
    // A group box only frames the controls drawn over it; it must not cover them.
    for (QWidget* frame : frames) {
        frame->lower();
    }
}

ControlSet::~ControlSet() = default;

QSize ControlSet::size() const {
    return units_.ToPixels(template_.rect).size();
}

QWidget* ControlSet::Create(QWidget& parent, const res::ControlTemplate& control) {
    const QRect rect = units_.ToPixels(control.rect);
    const QString text = Text(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::kEdit: {
            auto* edit = new TemplateEdit(Has(control.style, res::kNoHideSel), &parent);
            edit->setReadOnly(Has(control.style, res::kReadOnly));
            if (Has(control.style, res::kPassword)) {
                edit->setEchoMode(QLineEdit::Password);
            }
            edit->setText(text);
            widget = edit;
            break;
        }
        case ControlKind::kPushButton:
        case ControlKind::kDefPushButton: {
            auto* button = new QPushButton(text, &parent);
            button->setDefault(control.kind == ControlKind::kDefPushButton);
            widget = button;
            break;
        }
        case ControlKind::kAutoCheckBox:
            widget = new QCheckBox(text, &parent);
            break;
        case ControlKind::kAutoRadioButton:
            widget = new QRadioButton(text, &parent);
            break;
        case ControlKind::kGroupBox:
            widget = new QGroupBox(text, &parent);
            break;
        case ControlKind::kLText: {
            auto* label = new QLabel(text, &parent);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = label;
            break;
        }
        case ControlKind::kIcon: {
            auto* label = new QLabel(&parent);
            const QPixmap icon = ResourceIcon(control.icon);
            label->setPixmap(icon);
            // An icon control takes the size of its icon, whatever the template says.
            label->setGeometry(QRect(rect.topLeft(), icon.size()));
            return label;
        }
        case ControlKind::kListBox: {
            auto* list = new QListWidget(&parent);
            list->setSortingEnabled(Has(control.style, res::kSort));
            widget = list;
            break;
        }
        case ControlKind::kComboBox: {
            auto* combo = new QComboBox(&parent);
            // The template's height is that of the dropped list; the closed box is one line.
            combo->setMaxVisibleItems(std::max(1, control.rect.height / 8 - 1));
            combo->setGeometry(rect.x(), rect.y(), rect.width(), combo->sizeHint().height());
            return combo;
        }
    }
    widget->setGeometry(rect);
    return widget;
}

QWidget* ControlSet::Item(int id) const {
    for (QWidget* widget : controls_) {
        if (widget->property("morvik_id").toInt() == id) {
            return widget;
        }
    }
    return nullptr;
}

QWidget* ControlSet::FirstTabStop() const {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const res::ControlTemplate& control = template_.controls[i];
        if (Has(control.style, res::kTabStop) && controls_[i]->isEnabled()) {
            return controls_[i];
        }
    }
    return nullptr;
}

}  // namespace morvik::framework

#pragma once

#include <QDialog>
#include <QScreen>
#include <functional>
#include <optional>

#include "framework/control_set.h"
#include "framework/data_exchange.h"
#include "framework/message_boxes.h"

namespace morvik::framework {

// A modal dialog built from its template, with the life cycle of the original framework's
// dialog class: the owner fills the public members, calls DoModal(), reads the members back.
// OnInitDialog moves the members into the controls, OnOK moves them back (refusing what does
// not validate) and ends with IDOK, Cancel and Escape end with IDCANCEL.
//
// Tests and the screenshot tool call Open() instead of DoModal(): it does everything up to
// the modal loop, after which the controls can be driven and result() read.
class TemplateDialog : public QDialog {
    Q_OBJECT

  public:
    TemplateDialog(int template_id, MessageBoxes& message_boxes, QWidget* parent = nullptr);
    ~TemplateDialog() override;

    // Runs the dialog modally; res::IDOK or res::IDCANCEL.
    int DoModal();
    // Initialises and shows the dialog without entering a modal loop.
    void Open();
    // The code the dialog ended with; 0 while it is still open.
    int result_code() const { return result_code_; }

    QWidget* Item(int id) const { return controls_.Item(id); }
    template <class T>
    T* ItemAs(int id) const {
        return controls_.ItemAs<T>(id);
    }
    const ControlSet& controls() const { return controls_; }
    MessageBoxes& message_boxes() const { return message_boxes_; }

    // Exchanges every member with its control; false when a value was refused.
    bool UpdateData(bool save);

    // The value of a radio group whose buttons have the ids first_id + value for value 0 to
    // count - 1: the value of the first checked button in id order, disabled buttons
    // included; std::nullopt when none is checked.
    std::optional<int> ReadRadioGroup(int first_id, int count) const;
    // Checks button first_id + value; a value outside 0 to count - 1 checks none.
    void CheckRadioButton(int first_id, int count, int value);

    void accept() override;
    void reject() override;

  protected:
    bool event(QEvent* event) override;
    // The margins of the frame the window system gives the dialog; none before it is framed.
    virtual QMargins WindowFrame() const;

    // Answers true when the focus should go to the first tab stop.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange& exchange);

    void EndDialog(int code);
    // Moves the dialog to the middle of the screen that holds its owner (or, without one,
    // the dialog), computing each half with integer division as the original did:
    // x = left + W/2 - w/2, y = top + H/2 - h/2, with w and h the size with the frame.
    // Called before the dialog is shown, it places it where it will appear.
    void CenterOnDesktop();

    // Message map entries.
    void OnClicked(int id, std::function<void()> handler);
    void OnEditChange(int id, std::function<void()> handler);
    void OnSetFocus(int id, std::function<void()> handler);

  private:
    // The screen of the owner's window, else the dialog's own.
    QScreen* HomeScreen() const;
    // The dialog's window frame; estimated until the window manager has framed it.
    QMargins ExpectedFrame();
    // Moves the dialog so that its frame's corner is at the point.
    void MoveFrameTo(QPoint frame_top_left, const QMargins& frame);
    // Where a dialog appears that did not place itself: over the middle of a shown owner, else
    // at its template position from the corner of its screen.
    void PlaceBeforeShow();

    // The placement state comes before the controls: building them already sends the dialog
    // events (a font change), which event() reads it for.
    int result_code_ = 0;
    bool centred_ = false;
    bool recentre_when_framed_ = false;
    // The frame the dialog was last centred for.
    QMargins centred_for_;
    MessageBoxes& message_boxes_;
    ControlSet controls_;
};

// Notes the frame the window manager gave a shown window, so that the next dialog can be
// placed with it before it is framed itself.
void RememberWindowFrame(const QWidget& window);

// A dialog or message box owned by a window that stays on top stays on top too, or the
// window would hide it; called before the window is shown.
void FollowOwnerStacking(QWidget& window);

}  // namespace morvik::framework

#include "dialogs/archive_name_dialog.h"

#include <QDir>
#include <QLineEdit>

#include "res/resource_ids.h"

namespace morvik::dialogs {

namespace {

constexpr QChar kAsterisk = QLatin1Char('*');

}  // namespace

CArchiveNameDlg::CArchiveNameDlg(framework::MessageBoxes& message_boxes, QWidget* parent)
    : TemplateDialog(res::IDD_ARCHIVE_NAME, message_boxes, parent) {
    OnSetFocus(res::IDC_ARCHIVE_NAME, [this] { OnSetFocusArchiveName(); });
}

bool CArchiveNameDlg::OnInitDialog() {
    TemplateDialog::OnInitDialog();
    // The process's current directory; only the root ends with a separator.
    QString proposal = QDir::currentPath();
    if (!proposal.endsWith(QLatin1Char('/'))) {
        proposal += QLatin1Char('/');
    }
    proposal += QStringLiteral("*.an");
    ItemAs<QLineEdit>(res::IDC_ARCHIVE_NAME)->setText(proposal);
    return true;
}

void CArchiveNameDlg::DoDataExchange(framework::DataExchange& exchange) {
    exchange.Text(res::IDC_ARCHIVE_NAME, m_strArchiveName, framework::kMaxFieldChars);
}

void CArchiveNameDlg::OnSetFocusArchiveName() {
    auto* field = ItemAs<QLineEdit>(res::IDC_ARCHIVE_NAME);
    const qsizetype asterisk = field->text().indexOf(kAsterisk);
    field->selectAll();
    if (asterisk >= 0) {
        // Typing then replaces the asterisk.
        field->setSelection(static_cast<int>(asterisk), 1);
    } else {
        field->deselect();
    }
}

void CArchiveNameDlg::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    if (m_strArchiveName.isEmpty() || m_strArchiveName.contains(kAsterisk)) {
        EndDialog(res::IDCANCEL);
        return;
    }
    // Only the name counts: whatever directory was typed is dropped, and the archive is made
    // in the current directory. A colon is an ordinary character in a file name here.
    QString name = m_strArchiveName.mid(m_strArchiveName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    name += QStringLiteral(".LZH");
    m_strArchiveName = name;
    EndDialog(name.startsWith(QLatin1Char('.')) ? res::IDCANCEL : res::IDOK);
}

}  // namespace morvik::dialogs

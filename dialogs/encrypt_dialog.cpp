/*
 * Ties the file name and recipient's code to their fields in one exchange, under the same length
 * limit, without checking the code's content.
 */
#include "dialogs/encrypt_dialog.h"

#include "res/resource_ids.h"

namespace morvik::dialogs {

CEncryptDlg::CEncryptDlg(framework::MessageBoxes& message_boxes, QWidget* parent)
    : TemplateDialog(res::IDD_ENCRYPT, message_boxes, parent) {}

void CEncryptDlg::DoDataExchange(framework::DataExchange& exchange) {
    exchange.Text(res::IDC_FILE_NAME, m_strFileName, framework::kMaxFieldChars);
    exchange.Text(res::IDC_RECIPIENT_CODE, m_strCode, framework::kMaxFieldChars);
}

}  // namespace morvik::dialogs

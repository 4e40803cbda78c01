// vembra-screenshots DIR: renders every dialog and every message box of the program, with its
// Japanese texts, and the main window in its states, into PNG files in DIR, on the offscreen
// platform unless another is chosen.
// Used to check by eye that nothing is clipped and every text is readable; the settings it
// needs live in a temporary file, never in the user's.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <cerrno>
#include <cstdio>

#include "base/posix_io.h"
#include "dialogs/about_dialog.h"
#include "dialogs/archive_name_dialog.h"
#include "dialogs/compress_options_dialog.h"
#include "dialogs/delete_options_dialog.h"
#include "dialogs/encrypt_dialog.h"
#include "dialogs/password_register_dialog.h"
#include "dialogs/screenshot_picture.h"
#include "dialogs/startup_password_dialog.h"
#include "files/error_reasons.h"
#include "framework/control_set.h"
#include "framework/dialog_colors.h"
#include "framework/message_boxes.h"
#include "framework/open_file_dialog.h"
#include "framework/resource_text.h"
#include "framework/translations.h"
#include "res/dialog_templates.h"
#include "res/main_frame_resources.h"
#include "res/resource_ids.h"
#include "settings/setting_keys.h"
#include "shell/main_frame.h"

namespace morvik::dialogs {
namespace {

// A failure's reason as a notice tells it to the person: the catalogue's words for the system's.
QString ReasonShown(int error_number) {
    // fromStdString decodes UTF-8, so the reason has to arrive in that encoding for its Japanese
    // text to survive.
    return QString::fromStdString(
        morvik::files::ReasonForNotice(morvik::base::ErrnoText(error_number)));
}

using framework::MessageKind;
using framework::ResourceString;

// Magnification of the toolbar strip and the icons.
constexpr int kImageZoom = 4;

// Takes pictures of widgets and images and writes them to one directory. Each public way of saving
// ends in SaveImage, so the naming, the output and the failure flag are handled in one place. The
// directory must exist before the first save; main creates it.
class Renderer {
  public:
    explicit Renderer(QString directory) : directory_(std::move(directory)) {}

    // True until a picture cannot be written, and false from then on: no later success sets it
    // back. main turns it into the exit status.
    bool ok() const { return ok_; }

    // Saves the widget as it is drawn, under a title bar with its caption.
    void Save(QWidget& window, const QString& name) {
        // The window is shown and its pending events are handled before the grab, so that layout
        // and polishing have taken place. It stays visible afterwards; hiding it is left to the
        // caller.
        window.show();
        QApplication::processEvents();
        // grab() draws only the widget, without the window system's frame, so the caption would be
        // missing from the picture if FramedShot were not given the title.
        SaveImage(FramedShot(window.grab(), window.windowTitle(), window.font()), name);
    }

    void SavePixmap(const QPixmap& picture, const QString& name) {
        SaveImage(picture.toImage(), name);
    }

    void SaveImage(const QImage& picture, const QString& name) {
        // Callers pass the bare name: "image-icon-2" becomes image-icon-2.png in the directory.
        const QString path = QDir(directory_).filePath(name + QStringLiteral(".png"));
        if (!picture.save(path, "PNG")) {
            std::fprintf(stderr, "vembra-screenshots: cannot write %s\n", qPrintable(path));
            // The failure is only recorded, so the remaining pictures are still made and one run
            // reports each file that could not be written.
            ok_ = false;
            return;
        }
        // Paths of written files go to stdout and errors to stderr, so the output can be used as a
        // list of the pictures.
        std::printf("%s\n", qPrintable(path));
    }

    // The box is shown through Save and not run with exec(), so nothing waits for a click. It has
    // no parent, and the unique_ptr destroys it on return.
    void SaveMessage(MessageKind kind, const QString& text, const QString& name) {
        const std::unique_ptr<QMessageBox> box = framework::BuildMessageBox(kind, text, nullptr);
        Save(*box, QStringLiteral("message-") + name);
        box->hide();
    }

  private:
    QString directory_;
    bool ok_ = true;
};

// Answers every message box with its default; the screenshots show the boxes separately.
class SilentMessageBoxes final : public framework::MessageBoxes {
  public:
    // Returns at once without showing anything, so a dialog that asks something cannot block an
    // unattended run. A question is answered with No.
    int Show(MessageKind kind, const QString&) override {
        return kind == MessageKind::kQuestion ? res::IDNO : res::IDOK;
    }
};

// Opens, pictures and hides a dialog in one go. Data members must therefore be set before the
// call. A caller that has to touch the controls between opening and saving does these steps itself
// and adds the "dialog-" prefix by hand. It is a template so that Open is looked up on the
// concrete dialog type.
template <class Dialog>
void SaveDialog(Renderer& renderer, Dialog& dialog, const QString& name) {
    dialog.Open();
    renderer.Save(dialog, QStringLiteral("dialog-") + name);
    dialog.hide();
}

// Each dialog lives in its own block, so it is destroyed before the next one is built, while boxes
// and the profile outlive them all. The number in a picture's name is the id of its template, for
// example 125 for IDD_STARTUP_PASSWORD.
void RenderDialogs(Renderer& renderer, const settings::Profile& profile) {
    SilentMessageBoxes boxes;
    {
        // Runs before anything is written to the profile, so it shows the dialog with its default
        // settings.
        CStartupPasswordDlg dialog(profile, boxes);
        SaveDialog(renderer, dialog, QStringLiteral("125-startup-password"));
    }
    {
        (void)profile.Write(settings::kHidePasswordInput, 1);
        // Built only after the setting has been written, so the dialog meets the value 1 whenever
        // it reads it. The block ends by writing 0, because the dialogs that follow share this
        // profile.
        CStartupPasswordDlg dialog(profile, boxes);
        dialog.Open();
        dialog.ItemAs<QLineEdit>(res::IDC_PASSWORD)->setText(QStringLiteral("swordfish"));
        renderer.Save(dialog, QStringLiteral("dialog-125-startup-password-hidden"));
        dialog.hide();
        (void)profile.Write(settings::kHidePasswordInput, 0);
    }
    {
        CPasswordRegisterDlg dialog(profile, boxes);
        SaveDialog(renderer, dialog, QStringLiteral("104-password-register-empty"));
    }
    {
        CPasswordRegisterDlg dialog(profile, boxes);
        dialog.Open();
        // Mixes wide and narrow characters: 5 katakana and 8 digits, 13 characters that take 18
        // bytes in Shift-JIS.
        dialog.ItemAs<QLineEdit>(res::IDC_PASSWORD)->setText(QStringLiteral("パスワード12345678"));
        renderer.Save(dialog, QStringLiteral("dialog-104-password-register"));
        dialog.hide();
    }
    {
        CEncryptDlg dialog(boxes);
        dialog.m_strFileName = QStringLiteral("/home/user/文書/見積書_2024年度.txt");
        dialog.m_strCode = QStringLiteral("k#T9q!Zx2@Lm");
        SaveDialog(renderer, dialog, QStringLiteral("105-encrypt"));
    }
    {
        CDeleteOptionsDlg dialog(profile, boxes);
        // The values pick radio buttons by first id + value: 126 + 2 is IDC_ASK_ORIGINAL, and 129
        // + 1 on the next line is IDC_DELETE_ENCRYPTED.
        dialog.m_nDeleteOriginal = 2;
        dialog.m_nDeleteEncrypted = 1;
        SaveDialog(renderer, dialog, QStringLiteral("115-delete-options"));
    }
    {
        CCompressOptionsDlg dialog(profile, boxes);
        // Mode 1 stands for control 134 + 1, IDC_ALL_FILES.
        dialog.m_nLhaMode = 1;
        dialog.m_bLhaCompress = 1;
        dialog.m_bLhaExtract = 1;
        SaveDialog(renderer, dialog, QStringLiteral("116-compress-options"));
    }
    {
        CCompressOptionsDlg dialog(profile, boxes);
        dialog.m_nLhaMode = 0;
        dialog.Open();
        // Clicked on and off: the frame and its notes are greyed too.
        dialog.ItemAs<QCheckBox>(res::IDC_LHA_COMPRESS)->click();
        // The second click returns the box to the state it had after Open. click() emits clicked()
        // as a mouse click does, which setChecked() would not, so a handler connected to that
        // signal runs both times.
        dialog.ItemAs<QCheckBox>(res::IDC_LHA_COMPRESS)->click();
        renderer.Save(dialog, QStringLiteral("dialog-116-compress-options-off"));
        dialog.hide();
    }
    {
        CArchiveNameDlg dialog(boxes);
        SaveDialog(renderer, dialog, QStringLiteral("117-archive-name"));
    }
    {
        CAboutDlg dialog(boxes);
        dialog.m_strCode = QStringLiteral("k#T9q!Zx2@Lm/p");
        SaveDialog(renderer, dialog, QStringLiteral("100-about"));
    }
}

// The file browser view's template, filled as the view would fill it.
void RenderViewTemplate(Renderer& renderer) {
    // A plain widget carries the template's controls here. It is declared before the ControlSet,
    // so the set is destroyed first, while its widget still exists.
    QWidget view;
    framework::ApplyDialogColors(view);
    // FindDialogTemplate gives nullptr for an unknown id, so this dereference relies on template
    // 113 being in the script.
    framework::ControlSet controls(view, *res::FindDialogTemplate(res::IDD_FILE_BROWSER));
    view.setFixedSize(controls.size());
    view.setWindowTitle(ResourceString(res::IDS_TITLE_RESTORE));
    auto* list = controls.ItemAs<QListWidget>(res::IDC_DIRECTORY_LIST);
    list->addItems({QStringLiteral("[..]"), QStringLiteral("[資料]"), QStringLiteral("[bin]"),
                    QStringLiteral("[写真2024]"), QStringLiteral("[src]")});
    controls.ItemAs<QComboBox>(res::IDC_DRIVE_BOX)->addItems({QStringLiteral("/")});
    controls.ItemAs<QLabel>(res::IDC_PATH_LABEL)->setText(QStringLiteral("/home/user/文書"));
    controls.ItemAs<QLabel>(res::IDC_DELETE_LABEL)
        ->setText(ResourceString(res::IDS_LABEL_DELETE_ASK));
    // Id 147 is also IDC_EACH_FILE_NOTE in dialog 116. The two do not clash, because the lookup
    // goes through this view's own ControlSet.
    controls.ItemAs<QLabel>(res::IDC_LHA_LABEL)
        ->setText(ResourceString(res::IDS_LABEL_COMPRESS_ALL));
    renderer.Save(view, QStringLiteral("view-113-file-browser"));
}

// Fills the placeholders with sample paths and names, so that a box is pictured at a realistic
// text length and not with a bare "%1".
void RenderMessages(Renderer& renderer) {
    const QString file = QStringLiteral("/home/user/文書/見積書.txt");
    const QString encrypted = QStringLiteral("/home/user/文書/見積書.AN");
    const QString archive = QStringLiteral("まとめ.LZH");
    struct Message {
        MessageKind kind;
        QString text;
        const char* name;
    };
    // The order of the entries sets the numbers in the file names, so an insertion renames the
    // pictures of all entries after it. Where a text has two placeholders, both values go into one
    // arg() call, which keeps a "%2" inside the first value from being replaced.
    const Message messages[] = {
        {MessageKind::kNotice, ResourceString(res::IDS_NO_PASSWORD_REGISTERED), "no-password"},
        {MessageKind::kNotice, ResourceString(res::IDS_WRONG_PASSWORD), "wrong-password"},
        {MessageKind::kNotice, ResourceString(res::IDS_PASSWORD_TOO_LONG), "password-too-long"},
        {MessageKind::kNotice, ResourceString(res::IDS_PASSWORD_TOO_SHORT), "password-too-short"},
        {MessageKind::kNotice, ResourceString(res::IDS_PASSWORD_NOT_CP932), "password-not-cp932"},
        {MessageKind::kQuestion, ResourceString(res::IDS_OVERWRITE_CODE), "overwrite-code"},
        {MessageKind::kNotice, ResourceString(res::IDS_PARSE_STRING_SIZE).arg(255),
         "field-too-long"},
        {MessageKind::kRetryCancel,
         ResourceString(res::IDS_CANNOT_ACCESS_DRIVE).arg(QStringLiteral("/media/usb")),
         "cannot-access-drive"},
        {MessageKind::kRetryCancel, ResourceString(res::IDS_DRIVE_CHANGE_FAILED),
         "drive-change-failed"},
        {MessageKind::kNotice, ResourceString(res::IDS_FAILED_TO_CREATE_DOC),
         "failed-to-create-document"},
        {MessageKind::kNotice, ResourceString(res::IDS_NO_CODE_REGISTERED), "no-code"},
        {MessageKind::kNotice, ResourceString(res::IDS_ENCRYPTION_CANCELLED).arg(file),
         "encryption-cancelled"},
        {MessageKind::kNotice, ResourceString(res::IDS_COMPRESSION_CANCELLED).arg(file),
         "compression-cancelled"},
        {MessageKind::kQuestion, ResourceString(res::IDS_ASK_DELETE).arg(file), "ask-delete"},
        {MessageKind::kNotice, ResourceString(res::IDS_WRITE_ERROR), "write-error"},
        {MessageKind::kNotice, ResourceString(res::IDS_CANNOT_RESTORE), "cannot-restore"},
        {MessageKind::kNotice, ResourceString(res::IDS_RESTORE_TARGET_EXISTS).arg(file),
         "restore-target-exists"},
        {MessageKind::kStop, ResourceString(res::IDS_EXTRACTION_FAILED).arg(encrypted),
         "extraction-failed"},
        {MessageKind::kQuestion, ResourceString(res::IDS_ADD_TO_ARCHIVE_CONTINUE).arg(archive),
         "add-to-archive-continue"},
        {MessageKind::kQuestion, ResourceString(res::IDS_ADD_TO_ARCHIVE).arg(archive),
         "add-to-archive"},
        {MessageKind::kNotice, ResourceString(res::IDS_ARCHIVE_OR_ENCRYPTED_FOUND),
         "archive-or-encrypted-found"},
        {MessageKind::kNotice,
         ResourceString(res::IDS_OUTPUT_NAME_TAKEN).arg(file, QStringLiteral("見積書1.AN")),
         "output-name-taken"},
        {MessageKind::kNotice, ResourceString(res::IDS_UNUSABLE_CODE).arg(QStringLiteral("鍵")),
         "unusable-code"},
        {MessageKind::kNotice, ResourceString(res::IDS_NAME_CANNOT_BE_STORED).arg(file),
         "name-cannot-be-stored"},
        {MessageKind::kNotice, ResourceString(res::IDS_RESTORE_NOT_VERIFIED).arg(encrypted),
         "restore-not-verified"},
        {MessageKind::kNotice,
         ResourceString(res::IDS_SETTINGS_WRITE_FAILED)
             .arg(QStringLiteral("/home/user/.config/vembra.ini"), ReasonShown(ENOSPC)),
         "settings-write-failed"},
        {MessageKind::kNotice,
         ResourceString(res::IDS_SETTINGS_READ_FAILED)
             .arg(QStringLiteral("/home/user/.config/vembra.ini"), ReasonShown(EACCES)),
         "settings-read-failed"},
    };
    int number = 1;
    for (const Message& message : messages) {
        // The number is padded to two digits, and each arg() fills the lowest placeholder left:
        // "%1-%2" becomes "01-%2", then "01-no-password". SaveMessage and SaveImage complete it to
        // message-01-no-password.png.
        renderer.SaveMessage(message.kind, message.text,
                             QStringLiteral("%1-%2")
                                 .arg(number++, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(message.name)));
    }
}

// Enlarges the small images on the dialogs' background colour, so that single pixels and
// transparent areas can be judged by eye.
void RenderImages(Renderer& renderer) {
    const QPixmap strip = framework::ToolbarStrip();
    // Both sides grow fourfold: a strip of nine 16 x 15 images, 144 x 15 pixels, becomes 576 x 60.
    QPixmap zoomed(strip.size() * kImageZoom);
    // A new QPixmap has undefined content, so it is filled first; otherwise transparent parts of
    // the strip would show leftovers.
    zoomed.fill(framework::kDialogBackground);
    QPainter painter(&zoomed);
    // Drawing into the larger rectangle does the scaling. Smooth transformation is not switched
    // on, so pixels stay hard-edged blocks.
    painter.drawPixmap(zoomed.rect(), strip);
    // Painting has to be finished before the pixmap is converted and saved.
    painter.end();
    renderer.SavePixmap(zoomed, QStringLiteral("image-toolbar-strip"));
    for (const int icon : {res::IDR_MAINFRAME, res::IDI_ABOUT}) {
        const QPixmap image = framework::ResourceIcon(icon);
        QPixmap big(image.size() * kImageZoom);
        big.fill(framework::kDialogBackground);
        QPainter icon_painter(&big);
        icon_painter.drawPixmap(big.rect(), image);
        icon_painter.end();
        renderer.SavePixmap(big, QStringLiteral("image-icon-%1").arg(icon));
    }
}

// The open-file dialog in a directory of sample files: "*.*" must list "README" too, and
// "*.AN" both cases of the extension.
void RenderFileDialogs(Renderer& renderer, const QString& samples) {
    // Only the names matter to the picture. They cover a missing extension and both letter cases.
    for (const char* name : {"README", "notes.txt", "LOG.TXT", "a.AN", "b.an", "c.lzh"}) {
        QFile file(QDir(samples).filePath(QString::fromLatin1(name)));
        // A file that cannot be created is skipped without a message and would then be absent from
        // the picture.
        if (file.open(QIODevice::WriteOnly)) {
            file.write("sample");
        }
    }
    QDir(samples).mkdir(QStringLiteral("サブフォルダ"));
    const QString previous = QDir::currentPath();
    // BuildOpenFileDialog is given no directory, so the samples reach it as the current one. That
    // setting is process-wide, hence the saved value that is put back after the loop.
    QDir::setCurrent(samples);
    struct FileDialog {
        int title;
        int filter;
        const char* name;
    };
    for (const FileDialog& d :
         {FileDialog{res::IDS_SELECT_FILE_TO_ENCRYPT, res::IDS_FILTER_ENCRYPT, "encrypt"},
          FileDialog{res::IDS_SELECT_FILE_TO_RESTORE, res::IDS_FILTER_RESTORE, "restore"}}) {
        const auto dialog = framework::BuildOpenFileDialog(nullptr, ResourceString(d.title),
                                                           ResourceString(d.filter));
        // A fixed size keeps the pictures independent of the dialog's own default size.
        dialog->resize(560, 360);
        dialog->show();
        // The file system model lists the directory in the background.
        for (int i = 0; i < 50; ++i) {
            // Each round handles waiting events for at most about 20 ms, so the 50 rounds are
            // limited to roughly one second. They have to run before Save takes the picture.
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        renderer.Save(*dialog, QStringLiteral("file-dialog-") + QString::fromLatin1(d.name));
        dialog->hide();
    }
    QDir::setCurrent(previous);
}

// The main window at its default size, in each of the three drop modes, with each bar hidden,
// and with a long path in the view. The view lists sample folders of the scratch directory and
// one fixed volume, so that the pictures look the same on every machine.
void RenderMainWindow(Renderer& renderer, const settings::Profile& profile,
                      const QString& scratch) {
    const QDir root(scratch);
    for (const char* name : {"文書", "写真2024", "bin", "src", "資料"}) {
        // mkpath also creates the parent "home" on the first round. The names are not ASCII, so
        // they need fromUtf8; fromLatin1 would turn each byte into a character of its own.
        root.mkpath(QStringLiteral("home/") + QString::fromUtf8(name));
    }
    const QString long_path = QStringLiteral(
        "home/資料/2024年度/第3四半期の見積書と請求書の控え/取引先別にまとめたもの/"
        "株式会社サンプル");
    root.mkpath(long_path);
    // Gives the deep folder one subfolder, so there is something to list in the long-path picture.
    root.mkpath(long_path + QStringLiteral("/控え"));
    const std::string home = root.filePath(QStringLiteral("home")).toStdString();
    // The first function reports the sample home as the only volume, the second answers true for
    // every path. The lambda keeps its own copy of home and does not depend on the local variable.
    const shell::VolumeSource volumes{[home] { return std::vector<std::string>{home}; },
                                      [](const std::string&) { return true; }};
    // Nothing in this function changes the current directory itself. Saving and restoring it
    // covers a change made while the frames run.
    const QString previous = QDir::currentPath();
    const auto save = [&renderer](shell::CMainFrame& frame, const char* name) {
        renderer.Save(frame, QStringLiteral("main-window-") + QString::fromLatin1(name));
    };
    {
        (void)profile.Write(settings::kBrowserPath, home);
        // Built after the browser path has been written, since the profile is what carries the
        // starting folder to the frame. This frame's block ends before the path is changed for the
        // second one.
        shell::CMainFrame frame("OwnerCode7", profile, volumes);
        frame.show();
        save(frame, "default");
        frame.OnCommand(res::ID_VIEW_STAY_FRONT);  // drop mode on: restore first
        save(frame, "drop-restore");
        // This command and the simple encryption one below are sent while drop mode is on, so
        // their order after ID_VIEW_STAY_FRONT matters.
        frame.OnCommand(res::ID_FILE_ENCRYPT);
        save(frame, "drop-encrypt");
        frame.OnCommand(res::ID_FILE_SIMPLE_ENCRYPT);
        save(frame, "drop-simple-encrypt");
        // Sent a second time to leave drop mode, so that the pictures without a bar show the
        // ordinary window.
        frame.OnCommand(res::ID_VIEW_STAY_FRONT);
        frame.OnCommand(res::ID_VIEW_TOOLBAR);
        save(frame, "no-toolbar");
        // The toolbar comes back before the status bar goes, so each of these pictures lacks
        // exactly one bar.
        frame.OnCommand(res::ID_VIEW_TOOLBAR);
        frame.OnCommand(res::ID_VIEW_STATUS_BAR);
        save(frame, "no-status-bar");
        frame.OnCommand(res::ID_VIEW_STATUS_BAR);
        frame.hide();
    }
    {
        (void)profile.Write(settings::kBrowserPath, root.filePath(long_path).toStdString());
        shell::CMainFrame frame("OwnerCode7", profile, volumes);
        frame.show();
        save(frame, "long-path");
        frame.hide();
    }
    QDir::setCurrent(previous);
}

}  // namespace
}  // namespace morvik::dialogs

// Exit status 2 means wrong usage, 1 that a directory or a picture could not be made, and 0 that
// every picture was written.
int main(int argc, char** argv) {
    // Has to happen before QApplication is constructed, because the constructor loads the platform
    // plugin. A value already set in the environment wins; offscreen needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The constructor removes Qt's own options from argc and argv, which is why the arguments are
    // counted only afterwards: "-platform xcb out" leaves just the directory.
    QApplication app(argc, argv);
    // Installed before any widget exists, so that texts Qt looks up while building widgets are
    // already translated.
    morvik::framework::InstallJapaneseQtTranslations(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vembra-screenshots DIRECTORY\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the directory is already there, so a repeated run writes over the
    // earlier pictures.
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "vembra-screenshots: cannot create %s\n", argv[1]);
        return 1;
    }
    // Deleted with its contents when main returns. It is declared before the profile and the
    // renderer, so it outlives both.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "vembra-screenshots: cannot create a temporary directory\n");
        return 1;
    }
    // The directory is new, so the settings file does not exist yet and the first dialogs see
    // defaults.
    const morvik::settings::Profile profile(
        QDir(scratch.path()).filePath(QStringLiteral("vembra.ini")).toStdString());
    morvik::dialogs::Renderer renderer(directory);
    // Comes before the main window because both write to the same profile; this way the dialogs
    // never see the browser path stored there.
    morvik::dialogs::RenderDialogs(renderer, profile);
    morvik::dialogs::RenderViewTemplate(renderer);
    morvik::dialogs::RenderMessages(renderer);
    morvik::dialogs::RenderImages(renderer);
    // The samples get a folder of their own, so the open-file dialog does not list the settings
    // file next to them.
    QDir(scratch.path()).mkdir(QStringLiteral("files"));
    morvik::dialogs::RenderFileDialogs(renderer,
                                       QDir(scratch.path()).filePath(QStringLiteral("files")));
    morvik::dialogs::RenderMainWindow(renderer, profile, scratch.path());
    return renderer.ok() ? 0 : 1;
}

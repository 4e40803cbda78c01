#include "shell/file_browser_view.h"

#include <unistd.h>

#include <QCollator>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QShowEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>
#include <filesystem>

#include "framework/resource_text.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "settings/setting_keys.h"
#include "shell/directory_listing.h"
#include "shell/volumes.h"

namespace morvik::shell {

namespace {

// The raw bytes of a directory entry or path, kept beside the text that shows it.
constexpr int kPathRole = Qt::UserRole;
constexpr const char* kPathProperty = "morvik_path";

// The parent entry of the directory list.
const QString kParentEntry = QStringLiteral("[..]");

QString ShowName(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string Bytes(const QVariant& value) {
    return value.toByteArray().toStdString();
}

}  // namespace

VolumeSource SystemVolumes() {
    return VolumeSource{ListMountedVolumes, IsVolumeReadable};
}

std::string CurrentDirectory(const std::string& fallback) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? fallback : current.string();
}

CFrmVwDlg::CFrmVwDlg(const settings::Profile& profile, framework::MessageBoxes& message_boxes,
                     VolumeSource volumes, QWidget* parent)
    : QWidget(parent),
      profile_(profile),
      message_boxes_(message_boxes),
      volume_source_(std::move(volumes)),
      controls_(*this, *res::FindDialogTemplate(res::IDD_FILE_BROWSER)) {
    setObjectName(QStringLiteral("CFrmVwDlg"));
    setAutoFillBackground(true);
    // Entries come in the listing's own order: the parent first, then the sorted names.
    directory_list()->setSortingEnabled(false);
    directory_list()->installEventFilter(this);
    volume_box()->installEventFilter(this);
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Refresh(); });
    connect(directory_list(), &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { OnDblClkDirList(); });
    connect(volume_box(), &QComboBox::activated, this,
            [this](int index) { OnSelChangeDrive(index); });
    for (const int id : {res::IDC_PATH_LABEL, res::IDC_DELETE_LABEL, res::IDC_LHA_LABEL}) {
        // A long path is cut at the label's edge, as the original's static text was.
        controls_.ItemAs<QLabel>(id)->setWordWrap(false);
    }
    ApplyTextColour();
}

CFrmVwDlg::~CFrmVwDlg() = default;

QListWidget* CFrmVwDlg::directory_list() const {
    return controls_.ItemAs<QListWidget>(res::IDC_DIRECTORY_LIST);
}

QComboBox* CFrmVwDlg::volume_box() const {
    return controls_.ItemAs<QComboBox>(res::IDC_DRIVE_BOX);
}

void CFrmVwDlg::ApplyTextColour() {
    QPalette colours = palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Base, QPalette::Button}) {
            colours.setColor(group, role, m_crLightGray);
        }
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            colours.setColor(group, role, m_crText);
        }
    }
    setPalette(colours);
    for (QWidget* control : controls_.controls()) {
        control->setPalette(colours);
    }
    volume_box()->view()->setPalette(colours);
    update();
}

std::string CFrmVwDlg::PathLabel() const {
    return Bytes(controls_.Item(res::IDC_PATH_LABEL)->property(kPathProperty));
}

void CFrmVwDlg::SetLabelText(int id, const QString& text) {
    if (auto* label = controls_.ItemAs<QLabel>(id)) {
        label->setText(text);
    }
}

QString CFrmVwDlg::LabelText(int id) const {
    const auto* label = controls_.ItemAs<QLabel>(id);
    return label != nullptr ? label->text() : QString();
}

QSize CFrmVwDlg::ContentSize() const {
    QRect united;
    for (const QWidget* control : controls_.controls()) {
        united = united.united(control->geometry());
    }
    // The same margin right and below as the controls keep left and above.
    return QSize(united.right() + 1 + united.left(), united.bottom() + 1 + united.top());
}

void CFrmVwDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        OnShowWindow();
    }
}

void CFrmVwDlg::PaintVolumeBox() {
    // The box is as narrow as the template made it: a root path wider than its field is shown
    // shortened in the middle, keeping its start and its last folder's name, never cut at the
    // edge ("/roo"); the list and the tool tip show it whole.
    QComboBox* box = volume_box();
    QStylePainter painter(box);
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    option.iconSize = box->iconSize();
    if (box->view()->isVisible()) {
        option.state |= QStyle::State_On;
    }
    option.currentText = VolumeBoxShownText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QString CFrmVwDlg::VolumeBoxShownText() const {
    QComboBox* box = volume_box();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    return box->fontMetrics().elidedText(box->currentText(), Qt::ElideMiddle, field.width());
}

bool CFrmVwDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == volume_box() && event->type() == QEvent::Paint) {
        PaintVolumeBox();
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == directory_list() || watched == volume_box())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F5) {
            Refresh();
            return true;
        }
        // Enter opens the selected entry as Space and a double click do.
        if (watched == directory_list() &&
            (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            return OnSpaceKey();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CFrmVwDlg::Refresh() {
    if (shown_dir_.empty()) {
        return;
    }
    const std::optional<std::vector<std::string>> names = ListSubdirectories(shown_dir_);
    if (!names) {
        // Gone or closed meanwhile: the list stays as it was, as for an entry that cannot be
        // entered.
        return;
    }
    const QList<QListWidgetItem*> selected = directory_list()->selectedItems();
    const QByteArray kept =
        selected.isEmpty() ? QByteArray() : selected.front()->data(kPathRole).toByteArray();
    ShowEntries(shown_dir_, *names);
    for (int row = 0; !kept.isEmpty() && row < directory_list()->count(); ++row) {
        if (directory_list()->item(row)->data(kPathRole).toByteArray() == kept) {
            directory_list()->setCurrentRow(row);
            break;
        }
    }
}

void CFrmVwDlg::ShowEntries(const std::string& dir, std::vector<std::string> names) {
    // The person's language orders the names, regardless of case; equal names keep the order
    // of their bytes.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const std::string& a, const std::string& b) {
                         return collator.compare(ShowName(a), ShowName(b)) < 0;
                     });
    QListWidget* list = directory_list();
    list->clear();
    if (dir != "/") {
        auto* parent_entry = new QListWidgetItem(kParentEntry, list);
        parent_entry->setData(kPathRole, QByteArray(".."));
    }
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(QStringLiteral("[%1]").arg(ShowName(name)), list);
        item->setData(kPathRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    }
    // A folder created, removed or renamed inside the shown one is listed at once.
    if (const QStringList watched = watcher_->directories(); !watched.isEmpty()) {
        watcher_->removePaths(watched);
    }
    watcher_->addPath(ShowName(dir));
}

void CFrmVwDlg::OnShowWindow() {
    const std::string path = profile_.Get(settings::kBrowserPath);
    const std::vector<std::string> volumes = volume_source_.list();
    const int index = path.empty() ? -1 : VolumeIndexOf(volumes, path);
    std::string volume = index >= 0 ? volumes[static_cast<std::size_t>(index)] : std::string();
    while (!FillVolumeBox(volume)) {
        const QString text =
            framework::ResourceString(res::IDS_CANNOT_ACCESS_DRIVE).arg(ShowName(volume));
        if (message_boxes_.Show(framework::MessageKind::kRetryCancel, text) != res::IDRETRY) {
            const int current = VolumeIndexOf(volumes_, CurrentDirectory());
            volume = current >= 0 ? volumes_[static_cast<std::size_t>(current)] : std::string();
            FillVolumeBox(volume);
            break;
        }
    }
    SelectCurrentVolume();
    if (path.empty() || !FillDirectoryList(path)) {
        FillDirectoryList(CurrentDirectory(shown_dir_.empty() ? "/" : shown_dir_));
    }
}

void CFrmVwDlg::OnSelChangeDrive(int index) {
    if (index < 0 || index >= volume_box()->count()) {
        return;
    }
    const std::string root = Bytes(volume_box()->itemData(index, kPathRole));
    while (!FillDirectoryList(root)) {
        if (message_boxes_.Show(framework::MessageKind::kRetryCancel,
                                framework::ResourceString(res::IDS_DRIVE_CHANGE_FAILED)) !=
            res::IDRETRY) {
            SelectCurrentVolume();
            break;
        }
    }
    StorePath();
}

void CFrmVwDlg::OnDblClkDirList() {
    const QList<QListWidgetItem*> selected = directory_list()->selectedItems();
    if (!selected.isEmpty()) {
        // A directory that cannot be entered (gone meanwhile, no access) leaves the list as it
        // was, without a word.
        FillDirectoryList(Bytes(selected.front()->data(kPathRole)));
    }
    StorePath();
}

bool CFrmVwDlg::OnSpaceKey() {
    if (directory_list()->selectedItems().isEmpty()) {
        return false;
    }
    OnDblClkDirList();
    return true;
}

bool CFrmVwDlg::FillDirectoryList(const std::string& entry) {
    const std::string base = shown_dir_.empty() ? CurrentDirectory() : shown_dir_;
    const std::string dir = ResolveDirectory(base, entry);
    const std::optional<std::vector<std::string>> names = ListSubdirectories(dir);
    if (!names || ::chdir(dir.c_str()) != 0) {
        return false;
    }
    ShowEntries(dir, *names);
    SetPathLabel(dir);
    SelectCurrentVolume();
    return true;
}

bool CFrmVwDlg::FillVolumeBox(const std::string& root) {
    if (!root.empty() && !volume_source_.readable(root)) {
        return false;
    }
    volumes_ = volume_source_.list();
    QComboBox* box = volume_box();
    box->clear();
    int widest = 0;
    for (const std::string& volume : volumes_) {
        box->addItem(ShowName(volume),
                     QByteArray(volume.data(), static_cast<qsizetype>(volume.size())));
        box->setItemData(box->count() - 1, ShowName(volume), Qt::ToolTipRole);
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(ShowName(volume)));
    }
    // The open list shows every root whole, wider than the box where it must be.
    box->view()->setMinimumWidth(widest + 24);
    const std::string current = CurrentDirectory(shown_dir_.empty() ? "/" : shown_dir_);
    if (!root.empty() && VolumeIndexOf(volumes_, current) != VolumeIndexOf(volumes_, root) &&
        ::chdir(root.c_str()) == 0) {
        SetPathLabel(root);
    } else if (shown_dir_.empty()) {
        SetPathLabel(current);
    }
    return true;
}

void CFrmVwDlg::SelectCurrentVolume() {
    QComboBox* box = volume_box();
    box->setCurrentIndex(VolumeIndexOf(volumes_, CurrentDirectory(shown_dir_)));
    box->setToolTip(box->currentText());
}

void CFrmVwDlg::SetPathLabel(const std::string& dir) {
    shown_dir_ = dir;
    QWidget* label = controls_.Item(res::IDC_PATH_LABEL);
    label->setProperty(kPathProperty, QByteArray(dir.data(), static_cast<qsizetype>(dir.size())));
    // A path longer than the label keeps its start and its end, where the directory's own name
    // is; the whole path is in the tool tip (the commands read it from the property above).
    auto* path_label = static_cast<QLabel*>(label);
    const QString shown = ShowName(dir);
    path_label->setText(
        path_label->fontMetrics().elidedText(shown, Qt::ElideMiddle, path_label->width()));
    path_label->setToolTip(shown);
}

void CFrmVwDlg::StorePath() {
    // PATH only brings the browser back where it was; a failed write costs nothing else.
    static_cast<void>(profile_.Write(settings::kBrowserPath, CurrentDirectory(shown_dir_)));
}

}  // namespace morvik::shell

#include "framework/open_file_dialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include "framework/dialog_colors.h"
#include "framework/dialog_font.h"

namespace morvik::framework {

namespace {

// Point size of the file dialog's texts: the size of the dialogs' font.
constexpr int kFileDialogFontPoints = 10;

// Lets through the directories and the files that match the chosen filter. Qt's own filter
// would treat "*.*" as "names with a dot" and would hide a file such as "README"; this model
// decides instead, and the file system model below it shows every file.
class FilterProxy final : public QSortFilterProxyModel {
  public:
    explicit FilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

    void SetPatterns(QStringList patterns) {
        patterns_ = std::move(patterns);
        invalidateFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) {
            return true;
        }
        const QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index)) {
            return true;
        }
        return MatchesFileFilter(files->fileName(index), patterns_);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // The file system model greys out what its own name filter would have hidden.
        Qt::ItemFlags result = QSortFilterProxyModel::flags(index);
        if (index.isValid()) {
            result |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        }
        return result;
    }

  private:
    QStringList patterns_;
};

}  // namespace

std::vector<FileFilter> ParseFileFilter(const QString& filter_list) {
    std::vector<FileFilter> filters;
    const QStringList parts = filter_list.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            break;  // the "||" that ends the list
        }
        filters.push_back(
            FileFilter{parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)});
    }
    return filters;
}

bool MatchesFileFilter(const QString& file_name, const QStringList& patterns) {
    for (const QString& raw : patterns) {
        const QString pattern = raw.trimmed();
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) {
            return true;
        }
        // The converted expression is anchored at both ends: the whole name must match.
        const QRegularExpression rx(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (rx.match(file_name).hasMatch()) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<QFileDialog> BuildOpenFileDialog(QWidget* parent, const QString& title,
                                                 const QString& filter_list) {
    auto dialog = std::make_unique<QFileDialog>(parent, title, QDir::currentPath());
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFont(DialogFont("System", kFileDialogFontPoints));
    ApplyDialogColors(*dialog);

    const std::vector<FileFilter> filters = ParseFileFilter(filter_list);
    QStringList names;
    for (const FileFilter& filter : filters) {
        names << filter.description;
    }
    // Descriptions only: the patterns in their parentheses are applied by the proxy.
    dialog->setNameFilters(names);
    dialog->setOption(QFileDialog::HideNameFilterDetails, false);

    auto* proxy = new FilterProxy(dialog.get());
    dialog->setProxyModel(proxy);
    if (auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel())) {
        files->setNameFilterDisables(true);
    }
    auto apply = [proxy, filters, names](const QString& chosen) {
        const qsizetype at = names.indexOf(chosen);
        proxy->SetPatterns(at >= 0 ? filters[static_cast<std::size_t>(at)].patterns
                                   : QStringList{QStringLiteral("*")});
        if (auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel())) {
            files->setNameFilters({});
        }
    };
    QObject::connect(dialog.get(), &QFileDialog::filterSelected, proxy, apply);
    if (!names.isEmpty()) {
        dialog->selectNameFilter(names.front());
        apply(names.front());
    }
    return dialog;
}

std::optional<QString> RunOpenFileDialog(QWidget* parent, const QString& title,
                                         const QString& filter_list) {
    const std::unique_ptr<QFileDialog> dialog = BuildOpenFileDialog(parent, title, filter_list);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo chosen(dialog->selectedFiles().front());
    QDir::setCurrent(chosen.absolutePath());
    return chosen.absoluteFilePath();
}

}  // namespace morvik::framework

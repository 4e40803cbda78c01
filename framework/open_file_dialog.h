#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace morvik::framework {

// One entry of a filter list: what the dialog shows, and the patterns that choose the files.
struct FileFilter {
    QString description;
    QStringList patterns;
};

// Splits a filter list of the original form "description|patterns|...||" (patterns separated
// by ";") into its entries.
std::vector<FileFilter> ParseFileFilter(const QString& filter_list);

// Whether a file name matches one of the patterns. "*.*" matches every name, as it always did,
// with or without a dot; other patterns are wildcards ("*", "?") matched without regard to
// case, so "*.AN" finds both "a.AN" and "a.an".
bool MatchesFileFilter(const QString& file_name, const QStringList& patterns);

// The program's open-file dialog: an existing file in an existing directory, opened in the
// current directory, with the given title and filter list, no read-only box. Built but not
// run, so that tests and the screenshots can look at it.
std::unique_ptr<QFileDialog> BuildOpenFileDialog(QWidget* parent, const QString& title,
                                                 const QString& filter_list);

// Runs the dialog. After OK the chosen file's directory becomes the current directory, as it
// did on the original platform, and the file's absolute path is returned; any other end gives
// std::nullopt and leaves the current directory alone.
std::optional<QString> RunOpenFileDialog(QWidget* parent, const QString& title,
                                         const QString& filter_list);

}  // namespace morvik::framework

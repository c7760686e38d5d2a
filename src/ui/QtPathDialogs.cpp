/*
 * Shows the core's path dialogs with Qt, each one modal over owner_. The file and folder choosers
 * return the chosen path in the core's form, or an empty string when cancelled. The message boxes
 * ask Retry/Cancel or just inform. Texts go in through FromCorePath, and chosen paths come out
 * through ChosenPath.
 */
#include "ui/QtPathDialogs.h"

#include "ui/CorePath.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace gobshelf::ui {

namespace {

// A chosen path in the core's form, with the system's own separators.
std::string ChosenPath(const QString& s) {
    return ToCorePath(QDir::toNativeSeparators(s));
}

} // namespace

std::string QtPathDialogs::OpenFile(const OpenFileRequest& request) {
    QFileDialog dialog(owner_, FromCorePath(request.Title));
    QStringList filters;
    for (const FileFilter& f : request.Filters) {
        // "*.*" means every file where it comes from; elsewhere it would skip names without a
        // dot.
        const QString pattern = f.Pattern == "*.*" ? QStringLiteral("*") : FromCorePath(f.Pattern);
        // Each filter reads as its name with the pattern in brackets, e.g. "Archives (*.zip)"; Qt
        // matches on what is inside the brackets.
        filters << FromCorePath(f.Name) + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::HideNameFilterDetails); // the list shows the names alone
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.StartPath.empty()) dialog.selectFile(FromCorePath(request.StartPath));
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    // Only the first selected file is used; an empty selection gives an empty path.
    return chosen.isEmpty() ? std::string() : ChosenPath(chosen.first());
}

std::string QtPathDialogs::ChooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(owner_);
    return folder.isEmpty() ? std::string() : ChosenPath(folder);
}

bool QtPathDialogs::AskRetry(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Critical, FromCorePath(title), FromCorePath(text),
                    QMessageBox::Retry | QMessageBox::Cancel, owner_);
    // Any answer but Retry, including closing the box, gives false.
    return box.exec() == QMessageBox::Retry;
}

void QtPathDialogs::Tell(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Information, FromCorePath(title), FromCorePath(text),
                    QMessageBox::Ok, owner_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace gobshelf::ui

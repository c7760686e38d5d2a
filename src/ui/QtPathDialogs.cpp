#include "ui/QtPathDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace gobshelf::ui {

namespace {

QString FromLocal(const std::string& s) {
    return QString::fromLocal8Bit(QByteArray::fromStdString(s));
}

std::string ToLocal(const QString& s) {
    return QDir::toNativeSeparators(s).toLocal8Bit().toStdString();
}

} // namespace

std::string QtPathDialogs::OpenFile(const OpenFileRequest& request) {
    QFileDialog dialog(owner_, FromLocal(request.Title));
    QStringList filters;
    for (const FileFilter& f : request.Filters) {
        // "*.*" means every file where it comes from; elsewhere it would skip names without a
        // dot.
        const QString pattern = f.Pattern == "*.*" ? QStringLiteral("*") : FromLocal(f.Pattern);
        filters << FromLocal(f.Name) + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::HideNameFilterDetails); // the list shows the names alone
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.StartPath.empty()) dialog.selectFile(FromLocal(request.StartPath));
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : ToLocal(chosen.first());
}

std::string QtPathDialogs::ChooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(owner_);
    return folder.isEmpty() ? std::string() : ToLocal(folder);
}

bool QtPathDialogs::AskRetry(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Critical, FromLocal(title), FromLocal(text),
                    QMessageBox::Retry | QMessageBox::Cancel, owner_);
    return box.exec() == QMessageBox::Retry;
}

} // namespace gobshelf::ui

#include "ui/MainWindow.h"

#include "ui_frm1.h"

#include <QTimer>

namespace gobshelf::ui {

namespace {

// The field shows the path decoded from its 8-bit form. While it still shows exactly that, the
// path keeps its own bytes, so that a name that does not decode cleanly survives unchanged.
void CopyFieldText(const QString& text, std::string& path) {
    if (QString::fromLocal8Bit(QByteArray::fromStdString(path)) == text) return;
    path = text.toLocal8Bit().toStdString();
}

void PutIntoField(QLineEdit* field, const std::string& path) {
    if (!path.empty()) field->setText(QString::fromLocal8Bit(QByteArray::fromStdString(path)));
}

} // namespace

MainWindow::MainWindow(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), ui_(std::make_unique<Ui::frm1>()) {
    ui_->setupUi(this);
    fonttimer_ = new QTimer(this);
    fonttimer_->setObjectName(QStringLiteral("fonttimer"));
    fonttimer_->setInterval(50);

    connect(ui_->PathJK, &QLineEdit::textChanged, this, &MainWindow::PathJK_Change);
    connect(ui_->PathMotS, &QLineEdit::textChanged, this, &MainWindow::PathMotS_Change);
    connect(ui_->PathLevels, &QLineEdit::textChanged, this, &MainWindow::PathLevels_Change);
}

MainWindow::~MainWindow() = default;

void MainWindow::FillPathFields() {
    PutIntoField(ui_->PathJK, state_.JKExePath);
    PutIntoField(ui_->PathMotS, state_.MotSExePath);
    PutIntoField(ui_->PathLevels, state_.LevelsFolder);
}

void MainWindow::SetLevelDetailsTip() {
    ui_->LevelDetails->setToolTip(
        QStringLiteral("This will extract the selected level in order to show you some details."));
}

// The trees' contents, the layout that follows the window's size and the controls' states come
// with the package tree work; until then the trees stay empty and the controls keep their
// designed places.
void MainWindow::RebuildTrees() {}
void MainWindow::LayOutMainWindow() {}
void MainWindow::UpdateMainWindowState() {}

void MainWindow::PathJK_Change(const QString& text) {
    CopyFieldText(text, state_.JKExePath);
}
void MainWindow::PathMotS_Change(const QString& text) {
    CopyFieldText(text, state_.MotSExePath);
}
void MainWindow::PathLevels_Change(const QString& text) {
    CopyFieldText(text, state_.LevelsFolder);
}

} // namespace gobshelf::ui

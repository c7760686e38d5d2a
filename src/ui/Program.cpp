#include "ui/Program.h"

#include "app/DebugMarker.h"
#include "app/Lifecycle.h"
#include "rar/EmbeddedArchiver.h"
#include "ui/DetailsWindow.h"
#include "ui/MainWindow.h"
#include "ui/QtHost.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace gobshelf::ui {

namespace {

std::string Local8Bit(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// Any window of the program that is shown, not counting tooltips and popup menus.
bool AnyWindowOpen() {
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](const QWidget* w) {
        const Qt::WindowType type = w->windowType();
        return w->isVisible() && type != Qt::ToolTip && type != Qt::Popup;
    });
}

// Set for timing the start: the program ends as soon as its main window has been shown.
bool QuitAfterStartup() {
    const char* value = std::getenv(kQuitAfterStartupVariable);
    return value && *value && std::string_view(value) != "0";
}

void RunMainLoop(AppState& state, MainWindow& frm1) {
    for (;;) {
        if (frm1.isEnabled()) {
            state.MainPlacement = OuterPlacement(frm1);
            frm1.LayOutMainWindow();
            frm1.UpdateMainWindowState();
        }
        if (DetailsWindow* frm2 = frm1.Details()) frm2->LayOutDetailsWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Without a running event loop, objects scheduled for deletion would pile up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!AnyWindowOpen()) break;
    }
}

} // namespace

IdentityTexts PlatformIdentityTexts() {
    return {Local8Bit(QCoreApplication::applicationName()), kDesktopProgramDescription,
            kDesktopDisplayDescription};
}

ScreenSize CurrentScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->size().width(), screen->size().height()};
}

Placement OuterPlacement(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    return {outer.x(), outer.y(), outer.width(), outer.height()};
}

void ApplyPlacement(QWidget& window, const Placement& placement) {
    const QSize frame = window.frameGeometry().size() - window.size();
    window.move(placement.Left, placement.Top);
    window.resize(std::max(0, placement.Width - frame.width()),
                  std::max(0, placement.Height - frame.height()));
}

int RunProgram(const std::string& programFolder, const std::string& userDataFolder) {
    AppState state;
    state.ArchiverImage = EmbeddedArchiver();
    QtHost host;
    DebugMarker marker;
    StartUp(state, host, marker,
            {programFolder, userDataFolder, PlatformIdentityTexts(), CurrentScreenSize()});

    {
        MainWindow frm1(state, host);
        host.SetMainWindow(&frm1);
        const bool placed = state.MainPlacement.IsComplete();
        if (placed) ApplyPlacement(frm1, state.MainPlacement);
        frm1.show();
        frm1.RebuildTrees();
        frm1.FillPathFields();
        state.BoldPackageNode = 1;
        state.BoldEpisodeNode = 1;
        frm1.SetLevelDetailsTip();
        QCoreApplication::processEvents();
        // The window frame's size is often only known once the window is on the screen; place
        // it again so that the saved outer size is kept rather than grown by the frame.
        if (placed && OuterPlacement(frm1) != state.MainPlacement)
            ApplyPlacement(frm1, state.MainPlacement);

        if (!QuitAfterStartup()) RunMainLoop(state, frm1);
        ShutDown(state, host, marker, CurrentScreenSize());
        host.SetMainWindow(nullptr);
    }
    return 0;
}

} // namespace gobshelf::ui

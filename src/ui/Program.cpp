#include "ui/Program.h"

#include "app/DebugMarker.h"
#include "app/Lifecycle.h"
#include "downloads/LibarchiveReader.h"
#include "rar/EmbeddedArchiver.h"
#include "ui/DetailsWindow.h"
#include "ui/JobRunner.h"
#include "ui/MainWindow.h"
#include "ui/QtHost.h"
#include "ui/SingleInstance.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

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

// Ends Qt's event loop once no window of the program is open any more. Qt's own rule (quit
// when the last window closes) would end it when the main window steps aside for the details
// window; this looks once the event that hid or closed a window is over.
class LastWindowWatch : public QObject {
public:
    LastWindowWatch() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if ((type == QEvent::Hide || type == QEvent::Close) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            QTimer::singleShot(0, this, [] {
                if (!AnyWindowOpen()) QCoreApplication::quit();
            });
        return false;
    }
};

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

int RunProgram(const std::string& programFolder, const std::string& userDataFolder,
               const std::vector<std::string>& files) {
    SingleInstance instance;
    if (instance.Claim(ChooseDataFolder(programFolder, userDataFolder), files) ==
        SingleInstance::Outcome::HandedOver)
        return 0;
    AppState state;
    state.ArchiverImage = EmbeddedArchiver();
    state.Archives = &downloads::TheArchiveReader();
    QtHost host;
    DebugMarker marker;
    {
        // The loading window answers and draws while the first pass runs.
        const StartupInputs inputs{
            programFolder, userDataFolder, PlatformIdentityTexts(), CurrentScreenSize(), {}};
        JobRunner startup(host);
        host.SetCancelHandler([&startup] { startup.RequestCancel(); });
        startup.Start([&](Host& worker) { StartUp(state, worker, marker, inputs); });
        startup.WaitUntilIdle();
        host.SetCancelHandler({});
    }

    {
        MainWindow mainWindow(state, host);
        host.SetMainWindow(&mainWindow);
        // Kept aside: the window records its placement as it moves and resizes.
        const Placement saved = state.MainPlacement;
        const bool placed = saved.IsComplete();
        if (placed) ApplyPlacement(mainWindow, saved);
        mainWindow.show();
        mainWindow.RebuildTrees();
        mainWindow.FillPathFields();
        mainWindow.SetLevelDetailsTip();
        // The window frame's size is often only known once the window is on the screen; place
        // it again then, so that the saved outer size is kept rather than grown by the frame.
        if (placed)
            QTimer::singleShot(0, &mainWindow, [&mainWindow, saved] {
                if (OuterPlacement(mainWindow) != saved) ApplyPlacement(mainWindow, saved);
            });

        // Files given on the command line and handed over by later starts are filed as if
        // dropped on the window.
        QObject::connect(&instance, &SingleInstance::handedOver, &mainWindow,
                         [&mainWindow](const std::vector<std::string>& handed) {
                             mainWindow.BringToFront();
                             if (!handed.empty()) mainWindow.DropPackages(handed);
                         });
        if (!files.empty()) mainWindow.DropPackages(files);

        if (!QuitAfterStartup()) {
            instance.Listen();
            mainWindow.WatchLevelsFolder();
            const LastWindowWatch watch;
            QApplication::setQuitOnLastWindowClosed(false);
            mainWindow.Pass();
            QApplication::exec();
        } else {
            // One turn of the event loop: the window is drawn once, as the player would see it.
            QEventLoop once;
            QTimer::singleShot(0, &once, &QEventLoop::quit);
            once.exec();
        }
        // A game started from the window may still run: its end is waited for.
        mainWindow.WaitForJobs();
        ShutDown(state, host, marker, CurrentScreenSize());
        host.SetMainWindow(nullptr);
    }
    return 0;
}

} // namespace gobshelf::ui

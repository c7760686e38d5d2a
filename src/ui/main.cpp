#include "app/Settings.h"
#include "platform/Platform.h"
#include "ui/Program.h"
#include "ui/SingleInstance.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

namespace {

// The program reports every failure it expects where it happens; what still arrives here is a
// fault of the program or an exhausted memory. Said on stderr and, where it can still be
// shown, in a message box, instead of an abort without a word.
void ReportUnexpected(const std::string& what) {
    const std::string text = "Gobshelf has to close because of an unexpected error:\n\n" + what +
                             "\n\nSettings changed in this session may not have been saved.";
    std::fprintf(stderr, "gobshelf: %s\n", text.c_str());
    try {
        QMessageBox::critical(nullptr, QStringLiteral("Gobshelf"), QString::fromStdString(text));
    } catch (...) {
        // Nothing more can be shown: stderr has it.
    }
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Text through DirectWrite, which later Qt versions use by default: with the older GDI font
    // engine, Wine misplaces the text of the path fields (drawn above them, out of sight).
    // A platform the player names in QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
#endif
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(gobshelf::kDesktopProgramName));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/gobshelf-256.png")));
    // The desktop entry the running program belongs to (its icon in the task bar on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("gobshelf"));
    try {
        return gobshelf::ui::RunProgram(gobshelf::platform::ProgramFolder(),
                                        gobshelf::platform::UserDataFolder(),
                                        gobshelf::ui::FileArguments(app.arguments()));
    } catch (const std::bad_alloc&) {
        ReportUnexpected("out of memory");
    } catch (const std::exception& e) {
        ReportUnexpected(e.what());
    } catch (...) {
        ReportUnexpected("an error of unknown kind");
    }
    return 1;
}

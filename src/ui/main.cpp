#include "platform/Platform.h"
#include "ui/Program.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gobshelf"));
    return gobshelf::ui::RunProgram(gobshelf::platform::ProgramFolder(),
                                    gobshelf::platform::UserDataFolder());
}

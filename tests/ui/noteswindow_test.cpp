// The notes viewer opened from the main window, as a player opens it: the button and the
// context menu on a stored package filed from a download with a readme and pictures, the text
// and pictures it shows, a package without notes, a lost archive, and Escape.
#include "WindowDriving.h"
#include "catalogue/CataloguePass.h"
#include "downloads/LibarchiveReader.h"
#include "rar/EmbeddedArchiver.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"
#include "ui/FixedFont.h"
#include "ui/MainWindow.h"
#include "ui/NotesWindow.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <QTreeWidget>
#include <QtTest>
#include <cmath>

#include <filesystem>

using namespace gobshelf;
namespace fs = std::filesystem;

namespace {

using namespace ui_test;

std::string Png(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string Package(const char* title) {
    return support::BuildGob(
        {{"episode.jk", support::EpisodeJk(title, "1")}, {"jkl\\level.jkl", title}});
}

constexpr QRgb kShotColour = qRgb(200, 30, 160);
// 80 columns of art, in Windows-1252 with CR LF, as old readmes were written.
const std::string kArt(80, '#');
const std::string kReadme = kArt + "\r\n  Caf\xe9 Sith \x96 a level\r\n" + kArt + "\r\n";

// A levels folder where a pass filed a download with a readme and two pictures (one small,
// one wider than any window), one with the readme alone and a package that came alone.
struct Fixture {
    support::TempDir dir;
    AppState state;
    support::RecordingHost host;

    Fixture() {
        state.DataFolder = dir.Join("data");
        fs::create_directories(state.DataFolder);
        state.ArchiverImage = EmbeddedArchiver();
        state.Archives = &downloads::TheArchiveReader();
        state.LevelsFolder = dir.Join("levels");
        dir.WriteFile("levels/mypack.zip",
                      support::ZipBytes({{"mypack.gob", Package("My Pack")},
                                         {"readme.txt", kReadme},
                                         {"shot.png", Png(64, 48, kShotColour)},
                                         {"wide.png", Png(3000, 60, qRgb(0, 0, 255))}}));
        dir.WriteFile("levels/art.zip", support::ZipBytes({{"art.gob", Package("Art Only")},
                                                           {"readme.txt", kReadme}}));
        dir.WriteFile("levels/plain.gob", Package("Plain"));
        support::RecordingHost quiet;
        (void)RunCataloguePass(state, quiet);
    }
};

QTreeWidgetItem* ItemWithText(QTreeWidget* tree, const QString& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text) return *it;
    qFatal("no node %s", qPrintable(text));
}

// Opens the node's context menu and chooses the entry called choose.
void ChooseFromMenu(QTreeWidget* tree, QTreeWidgetItem* item, const QString& choose) {
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == choose && action->isEnabled()) chosen = action;
        menu->close();
        if (chosen) chosen->trigger();
    });
    emit tree->customContextMenuRequested(ShowItem(tree, item));
}

} // namespace

class NotesWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheReadmeIn80ColumnsAndThePicturesFitted();
    void packagesWithoutNotesAndLostArchivesSaySo();
    void textFromThePackageIsShownAsItIs();
};

void NotesWindowTest::showsTheReadmeIn80ColumnsAndThePicturesFitted() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");
    auto* notesButton = Child<QPushButton>(w, "Notes");

    w.Pass();
    QVERIFY(!notesButton->isEnabled()); // a root is chosen
    ClickItem(packages, ItemWithText(packages, "Art Only"));
    w.Pass();
    QVERIFY(notesButton->isEnabled());
    QTest::mouseClick(notesButton, Qt::LeftButton);
    w.WaitForJobs();
    ui::NotesWindow* viewer = w.NotesViewer();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Notes - Art Only"));
    QVERIFY(!Child<QLabel>(*viewer, "NotesMessage")->isVisible());
    QVERIFY(!Child<QScrollArea>(*viewer, "NotesPictures")->isVisible());

    auto* text = Child<QPlainTextEdit>(*viewer, "NotesText");
    const QString art = QString::fromStdString(kArt);
    const QString shownText = "readme.txt\n" + art + "\n  Caf\u00e9 Sith \u2013 a level\n" + art;
    QCOMPARE(text->toPlainText(), shownText);
    QVERIFY(text->isReadOnly());
    QVERIFY(gobshelf::ui::IsFixedWidth(text->font()));
    // The window is as wide as the 80 columns need: nothing to scroll sideways, nothing
    // wrapped.
    QCOMPARE(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    QTRY_VERIFY(text->viewport()->width() >= QFontMetrics(text->font()).horizontalAdvance(art));
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);

    // The next package's notes replace these in the same viewer.
    ClickItem(packages, ItemWithText(packages, "My Pack"));
    w.Pass();
    QTest::mouseClick(notesButton, Qt::LeftButton);
    w.WaitForJobs();
    QCOMPARE(w.NotesViewer(), viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Notes - My Pack"));
    QCOMPARE(text->toPlainText(), shownText);
    QTRY_COMPARE(text->horizontalScrollBar()->maximum(), 0);

    auto* column = Child<QScrollArea>(*viewer, "NotesPictures")->widget();
    QStringList captions;
    for (const QLabel* label : column->findChildren<QLabel*>())
        captions << label->text();
    QCOMPARE(captions, QStringList({"shot.png (64 \u00d7 48)", "wide.png (3000 \u00d7 60)"}));
    const QList<QWidget*> shown = column->findChildren<QWidget*>("NotePicture");
    QCOMPARE(shown.size(), 2);
    // The small picture at its own size, drawn; the wide one scaled down to the column.
    QTRY_COMPARE(shown[0]->height(), 48);
    const QImage drawn = shown[0]->grab().toImage();
    QCOMPARE(drawn.pixelColor(drawn.width() / 2, 24).rgb(), kShotColour);
    QVERIFY(shown[1]->width() <= column->width());
    QVERIFY(shown[1]->height() < 60 && shown[1]->height() > 0);
    // Its aspect kept, to the pixel its decoding at 2048 pixels wide allows.
    QVERIFY(std::abs(shown[1]->height() - qRound(60.0 * shown[1]->width() / 3000)) <= 1);

    QTest::keyClick(text, Qt::Key_Escape);
    QTRY_VERIFY(!w.NotesViewer());
    QVERIFY(f.host.Messages.empty());
}

void NotesWindowTest::packagesWithoutNotesAndLostArchivesSaySo() {
    Fixture f;
    ui::MainWindow w(f.state, f.host);
    w.show();
    w.RebuildTrees();
    auto* packages = Child<QTreeWidget>(w, "PackageList");

    ChooseFromMenu(packages, ItemWithText(packages, "Plain"), "Notes");

    w.WaitForJobs();
    ui::NotesWindow* viewer = w.NotesViewer();
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Notes - Plain"));
    auto* message = Child<QLabel>(*viewer, "NotesMessage");
    QCOMPARE(message->text(), QStringLiteral("This package came without notes."));
    QVERIFY(message->isVisible());
    QVERIFY(!Child<QPlainTextEdit>(*viewer, "NotesText")->isVisibleTo(viewer));

    // The same viewer shows the next package; a lost archive is named.
    fs::remove(f.dir.Join("levels/JK/1.My_Pack.rar"));
    ChooseFromMenu(packages, ItemWithText(packages, "My Pack"), "Notes");
    w.WaitForJobs();
    QCOMPARE(w.NotesViewer(), viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Notes - My Pack"));
    QVERIFY(message->text().contains("1.My_Pack.rar is no longer in the levels folder"));

    QTest::mouseClick(
        Child<QDialogButtonBox>(*viewer, "NotesButtons")->button(QDialogButtonBox::Close),
        Qt::LeftButton);
    QTRY_VERIFY(!w.NotesViewer());
}

// What the package names (a file in a problem, a picture) is never taken for markup.
void NotesWindowTest::textFromThePackageIsShownAsItIs() {
    const QString markup = QStringLiteral("<b>x</b><img src=\"y\">");
    PackageNotes notes;
    notes.Error = markup.toStdString();
    notes.Pictures.push_back({markup.toStdString() + ".png", Png(4, 4, kShotColour)});
    ui::NotesWindow viewer(nullptr);
    viewer.ShowNotes("<i>Pack</i>", notes);
    auto* message = Child<QLabel>(viewer, "NotesMessage");
    QCOMPARE(message->textFormat(), Qt::PlainText);
    QCOMPARE(message->text(), markup);
    const QList<QLabel*> labels = viewer.findChildren<QLabel*>();
    QVERIFY(labels.size() >= 2);
    for (const QLabel* label : labels)
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

QTEST_MAIN(NotesWindowTest)
#include "noteswindow_test.moc"

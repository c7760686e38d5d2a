// The notes viewer: the readmes and pictures that came with a stored package, read-only. The
// texts are shown one after another in a fixed-width font, 80 columns wide without wrapping
// (the width of the ASCII art in old readmes); the pictures beside or below them, scaled down
// to fit and never up. The main window opens it for the chosen package and keeps one open.
#pragma once

#include "catalogue/PackageNotes.h"

#include <QDialog>

#include <string>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QSplitter;
class QVBoxLayout;

namespace gobshelf::ui {

class NotesWindow : public QDialog {
    Q_OBJECT
public:
    explicit NotesWindow(QWidget* parent = nullptr);

    // Shows notes in place of what the window showed before. episodeName is the package's
    // name as the catalogue holds it (8-bit).
    void ShowNotes(const std::string& episodeName, const PackageNotes& notes);

    // The width the text needs for 80 columns of its font without wrapping or clipping.
    int TextWidthFor80Columns() const;

private:
    void ShowTexts(const PackageNotes& notes);
    void ShowPictures(const PackageNotes& notes);
    // The first size for what is shown, within the screen's free area.
    void SizeToContents(const PackageNotes& notes);

    QLabel* message_ = nullptr;       // NotesMessage: a problem, or that there are no notes
    QSplitter* splitter_ = nullptr;   // the texts and the pictures
    QPlainTextEdit* text_ = nullptr;  // NotesText
    QScrollArea* pictures_ = nullptr; // NotesPictures
    QVBoxLayout* pictureList_ = nullptr;
    int widestPicture_ = 0; // of the pictures shown, in their own size
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace gobshelf::ui

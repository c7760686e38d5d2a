/*
 * Shows a package's notes in a non-modal dialog: its texts in a fixed-width, unwrapped, read-only
 * editor and its pictures in a vertical scrolling column, the two in a splitter placed side by
 * side or stacked. ShowNotes is the entry point: it sets the title and message, ShowTexts and
 * ShowPictures rebuild the two panes, and SizeToContents then chooses the splitter's orientation
 * and the window's size from the 80-column text width and the widestPicture_ that ShowPictures
 * left, so ShowPictures must run before SizeToContents. FittedPicture draws each picture scaled
 * down to its column's width, aspect kept.
 */
#include "ui/NotesWindow.h"

#include "text/Text.h"
#include "ui/FixedFont.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace gobshelf::ui {

namespace {

// Pictures are decoded at most this many pixels on their longer side, and at most this many
// of them.
constexpr int kMaxPictureSide = 2048;
// Pictures past this count get a caption only, with no decoding.
constexpr int kMaxPicturesShown = 48;

// The text pane's first width fits this many characters of the fixed-width font.
constexpr int kColumns = 80;
// Pictures wider than this are scaled down in the window's first size; the player may widen it.
constexpr int kFirstPictureWidth = 480;

// Takes the bytes as UTF-8 as they stand, without the display conversion the title uses.
QString Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A picture as wide as its column allows: scaled down to the width, aspect kept, never scaled
// up beyond its own size, centred.
class FittedPicture final : public QWidget {
public:
    // The height-for-width policy makes layouts ask heightForWidth, so the picture's height
    // follows its column's width.
    FittedPicture(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
        setObjectName(QStringLiteral("NotePicture"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Prefers full size but may shrink to 1×1, so a narrow column scales the picture rather than
    // widening the column.
    QSize sizeHint() const override { return image_.size(); }
    QSize minimumSizeHint() const override { return {1, 1}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return Fitted(width).height(); }

protected:
    // scaled_ is rebuilt only when the target size changes, and is drawn at the top, centred
    // horizontally.
    void paintEvent(QPaintEvent*) override {
        const QSize target = Fitted(width());
        if (target.isEmpty()) return;
        if (scaled_.size() != target)
            scaled_ = QPixmap::fromImage(
                target == image_.size()
                    ? image_
                    : image_.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        QPainter painter(this);
        painter.drawPixmap((width() - target.width()) / 2, 0, scaled_);
    }

private:
    // A width at least the image's keeps the full size; a narrower one scales the height in
    // proportion. Example: a 1000×500 image in a 400-pixel column gives 400×200. Both sides are at
    // least 1, so a zero width gives 1×1.
    QSize Fitted(int width) const {
        if (width >= image_.width()) return image_.size();
        const int height = static_cast<int>(
            std::lround(static_cast<double>(image_.height()) * width / image_.width()));
        return {std::max(width, 1), std::max(height, 1)};
    }

    QImage image_;
    QPixmap scaled_;
};

} // namespace

NotesWindow::NotesWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NotesWindow"));
    setModal(false);
    setSizeGripEnabled(true);
    setMinimumSize(320, 240);
    auto* layout = new QVBoxLayout(this);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("NotesMessage"));
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText); // it may name the package's files
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message_);

    splitter_ = new QSplitter(this);
    splitter_->setChildrenCollapsible(false);
    text_ = new QPlainTextEdit(splitter_);
    text_->setObjectName(QStringLiteral("NotesText"));
    text_->setReadOnly(true);
    // No wrapping keeps text laid out in fixed columns on its own lines.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(FixedWidthFont());
    // Tab stops fall every eight space widths of the fixed font.
    text_->setTabStopDistance(8 * QFontMetricsF(text_->font()).horizontalAdvance(QLatin1Char(' ')));
    pictures_ = new QScrollArea(splitter_);
    pictures_->setObjectName(QStringLiteral("NotesPictures"));
    pictures_->setWidgetResizable(true);
    // With no horizontal scrolling, pictures fit the column's width through FittedPicture instead
    // of scrolling sideways.
    pictures_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    splitter_->addWidget(text_);
    splitter_->addWidget(pictures_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons_->setObjectName(QStringLiteral("NotesButtons"));
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons_);
}

// Adds up the width of 80 'M's, both document margins (rounded up), both frame sides, the vertical
// scroll bar and 4 pixels. Example: at 8 pixels per character and 4-pixel margins, 640 + 8 = 648,
// then the frame, the scroll bar and 4 more.
int NotesWindow::TextWidthFor80Columns() const {
    const QFontMetricsF metrics(text_->font());
    const double columns = metrics.horizontalAdvance(QString(kColumns, QLatin1Char('M')));
    const double margins = 2 * text_->document()->documentMargin();
    const int frame = 2 * text_->frameWidth();
    const int scrollBar = text_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text_);
    // The cursor's width at the end of a full line, and rounding.
    const int slack = 4;
    return static_cast<int>(std::ceil(columns + margins)) + frame + scrollBar + slack;
}

void NotesWindow::ShowNotes(const std::string& episodeName, const PackageNotes& notes) {
    setWindowTitle(QStringLiteral("Notes - ") +
                   QString::fromStdString(text::ToDisplayUtf8(text::TrimBlanks(episodeName))));
    // The message is the error, or a word that the package has no notes when there is neither
    // notes nor error; an empty message hides the label.
    QString message = Utf8(notes.Error);
    if (!notes.HasNotes() && notes.Error.empty())
        message = QStringLiteral("This package came without notes.");
    message_->setText(message);
    message_->setVisible(!message.isEmpty());

    ShowTexts(notes);
    ShowPictures(notes);
    // Each pane shows only when it has content, and the splitter only when there are notes at all.
    text_->setVisible(!notes.Texts.empty());
    pictures_->setVisible(!notes.Pictures.empty());
    splitter_->setVisible(notes.HasNotes());
    SizeToContents(notes);
    if (!notes.Texts.empty())
        text_->setFocus();
    else
        buttons_->button(QDialogButtonBox::Close)->setFocus();
}

// Each text under its name in bold, a blank line between them.
void NotesWindow::ShowTexts(const PackageNotes& notes) {
    text_->clear();
    QTextCursor cursor(text_->document());
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    const QTextCharFormat body;
    QTextCharFormat remark;
    remark.setFontItalic(true);
    for (std::size_t i = 0; i < notes.Texts.size(); ++i) {
        const NoteText& t = notes.Texts[i];
        // Two new blocks put a blank line between one text and the next heading.
        if (i > 0) {
            cursor.insertBlock(QTextBlockFormat(), body);
            cursor.insertBlock(QTextBlockFormat(), body);
        }
        cursor.insertText(Utf8(t.Name), heading);
        cursor.insertBlock(QTextBlockFormat(), body);
        // Trailing newlines are dropped so no extra blank lines come before the next heading or
        // the remark.
        std::string_view shown = t.Text;
        while (!shown.empty() && shown.back() == '\n')
            shown.remove_suffix(1);
        cursor.insertText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())),
                          body);
        // For a cut text a remark in italics follows; shifting the byte limit right by 20 gives
        // whole megabytes, rounded down.
        if (t.Cut) {
            cursor.insertBlock(QTextBlockFormat(), body);
            cursor.insertText(QStringLiteral("(The rest of %1, beyond its first %2 MB, is not "
                                             "shown.)")
                                  .arg(Utf8(t.Name))
                                  .arg(kMaxNoteTextBytes >> 20),
                              remark);
        }
    }
    // The view opens at the top of the first text.
    text_->moveCursor(QTextCursor::Start);
}

// Under each picture's name and size; one that Qt cannot read is named as such.
void NotesWindow::ShowPictures(const PackageNotes& notes) {
    // Each call builds a new column and replaces the old one below, and starts widestPicture_
    // over.
    auto* column = new QWidget;
    widestPicture_ = 0;
    pictureList_ = new QVBoxLayout(column);
    int shown = 0;
    for (const NotePicture& p : notes.Pictures) {
        auto* caption = new QLabel(column);
        caption->setWordWrap(true);
        caption->setTextFormat(Qt::PlainText);
        pictureList_->addWidget(caption);
        // Every picture counts, readable or not, so from number kMaxPicturesShown + 1 on only a
        // caption is shown.
        if (++shown > kMaxPicturesShown) {
            caption->setText(Utf8(p.Name) + QStringLiteral(" (not shown: the package has more "
                                                           "pictures than fit one window)"));
            continue;
        }
        // Decoded at most kMaxPictureSide pixels on its longer side: a small file may hold a
        // picture of tens of thousands of pixels, which is never shown larger than the window.
        QByteArray bytes =
            QByteArray::fromRawData(p.Bytes.data(), static_cast<qsizetype>(p.Bytes.size()));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // The size comes from the header before decoding. Example: an 8000×2000 picture is decoded
        // at 2048×512.
        if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
            reader.setScaledSize(
                size.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (image.isNull()) {
            caption->setText(Utf8(p.Name) + QStringLiteral(": this picture cannot be shown."));
            continue;
        }
        // The caption gives the size from the header when it was known, otherwise the decoded
        // size.
        const QSize original = size.isValid() ? size : image.size();
        caption->setText(QStringLiteral("%1 (%2 \u00d7 %3)")
                             .arg(Utf8(p.Name))
                             .arg(original.width())
                             .arg(original.height()));
        // SizeToContents uses the widest decoded width, after the kMaxPictureSide limit.
        widestPicture_ = std::max(widestPicture_, image.width());
        pictureList_->addWidget(new FittedPicture(std::move(image), column));
        pictureList_->addSpacing(8);
    }
    // The stretch keeps the pictures at the top of the column when they take less than its height.
    pictureList_->addStretch(1);
    // Deletes the previous column, which the scroll area hands back.
    delete pictures_->takeWidget();
    pictures_->setWidget(column);
}

void NotesWindow::SizeToContents(const PackageNotes& notes) {
    // Uses the screen the parent is shown on, so a window opened from the main window sizes itself
    // for that screen.
    const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
    const QRect free = shownOn->availableGeometry();
    const QMargins margins = layout()->contentsMargins();
    const int chrome = margins.left() + margins.right();

    const int textWidth = notes.Texts.empty() ? 0 : TextWidthFor80Columns();
    int pictureWidth = 0;
    if (!notes.Pictures.empty()) {
        const QMargins inner = pictureList_->contentsMargins();
        // The picture pane's width is the widest picture clamped to between 160 and
        // kFirstPictureWidth pixels, plus the column's margins, the frame and a scroll bar.
        pictureWidth = std::min(std::max(widestPicture_, 160), kFirstPictureWidth) + inner.left() +
                       inner.right() + 2 * pictures_->frameWidth() +
                       pictures_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    // Pictures go beside the text where the screen is wide enough for both, else below it.
    const int handle = splitter_->handleWidth();
    // Side by side needs both panes and the sum of their widths within 95% of the free width.
    // Example: on 1920 free pixels, text, handle, picture pane and margins must come to at most
    // 1824.
    const bool beside = textWidth > 0 && pictureWidth > 0 &&
                        textWidth + handle + pictureWidth + chrome <= free.width() * 95 / 100;
    splitter_->setOrientation(beside ? Qt::Horizontal : Qt::Vertical);

    // Stacked, the window is as wide as the wider pane but at least 420 pixels; side by side, the
    // sum of both panes and the handle; either way at most 95% of the screen.
    int width = std::max({textWidth, pictureWidth, 420});
    if (beside) width = textWidth + handle + pictureWidth;
    width = std::min(width + chrome, free.width() * 95 / 100);
    // With notes the height is 760 pixels or 85% of the free height, whichever is smaller; with
    // none, just what the message and button need.
    const int height =
        notes.HasNotes() ? std::min(760, free.height() * 85 / 100) : sizeHint().height();
    resize(width, height);
    // Side by side, each pane gets its computed width; stacked, the text gets 55% of the window's
    // height and the pictures 45%.
    if (beside)
        splitter_->setSizes({textWidth, pictureWidth});
    else if (textWidth > 0 && pictureWidth > 0)
        splitter_->setSizes({height * 55 / 100, height * 45 / 100});
}

} // namespace gobshelf::ui

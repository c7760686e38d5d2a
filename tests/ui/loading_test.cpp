#include "core/ProgressDisplay.h"
#include "support/FakeClock.h"
#include "ui/QtHost.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using gobshelf::ProgressDisplay;
using gobshelf::Rgb;
using gobshelf::ui::QtHost;

namespace {

QWidget* VisibleLoadingForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("LoadingForm") && w->isVisible()) return w;
    return nullptr;
}

QImage RenderedArea(QWidget* form) {
    auto* area = form->findChild<QWidget*>(QStringLiteral("picture"));
    return area == nullptr ? QImage()
                           : area->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb AsQRgb(Rgb p) {
    return qRgb(p.Red, p.Green, p.Blue);
}

// Notes, in order, the repaints and the hiding of the loading window's drawing area, and the
// message boxes shown.
class DrawLog : public QObject {
public:
    explicit DrawLog(QWidget* area) { area->installEventFilter(this); }
    QStringList Events;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) Events << QStringLiteral("paint");
        if (event->type() == QEvent::Hide) Events << QStringLiteral("hide");
        return false;
    }
};

// Counts the events posted to it that were delivered.
class EventCounter : public QObject {
public:
    int Delivered = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++Delivered;
        return true;
    }
};

} // namespace

class LoadingTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheCoreImageWithTheCaptionCentredOnScreen();
    void hideClosesTheWindowAndTheNextShowStartsBlank();
    void messageHasOneOkButtonAndDecodedText();
    void paintsAtDisplayRateWithTheLastStateShownBeforeHideAndMessage();
};

void LoadingTest::showsTheCoreImageWithTheCaptionCentredOnScreen() {
    QtHost host;
    ProgressDisplay expected;
    QVERIFY(VisibleLoadingForm() == nullptr);

    host.ShowLoading(0);
    expected.ShowLoading(0);
    QWidget* form = VisibleLoadingForm();
    QVERIFY(form != nullptr);
    const QRect screen = form->screen()->availableGeometry();
    QVERIFY(qAbs(form->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(form->frameGeometry().center().y() - screen.center().y()) <= 1);

    const auto paint = [&](double fraction, int r, int g, int b, const char* caption) {
        host.PaintProgress(fraction, r, g, b, caption);
        expected.PaintProgress(fraction, r, g, b, caption);
    };
    paint(0.3, 200, 0, 0, "Filing packages");
    paint(0.75, 0, 120, 300, "Sorting");

    const QImage shown = RenderedArea(form);
    QCOMPARE(shown.size(), QSize(ProgressDisplay::Width, ProgressDisplay::Height));
    // Places away from the caption: bar rows below it, and the far right of its rows.
    const QPoint probes[] = {{0, 32},   {30, 24},  {59, 20},  {60, 31}, {61, 16},  {100, 0},
                             {120, 24}, {149, 18}, {150, 24}, {151, 8}, {170, 16}, {199, 24}};
    for (const QPoint& p : probes) {
        QCOMPARE(QString::number(shown.pixel(p), 16),
                 QString::number(AsQRgb(expected.Pixel(p.x(), p.y())), 16));
    }
    QCOMPARE(shown.pixel(30, 24), qRgb(200, 0, 0));
    QCOMPARE(shown.pixel(150, 24), qRgb(0, 120, 255));
    QCOMPARE(shown.pixel(151, 24), qRgb(0, 0, 0));
}

void LoadingTest::hideClosesTheWindowAndTheNextShowStartsBlank() {
    QtHost host;
    host.ShowLoading(0);
    host.PaintProgress(1.0, 255, 255, 0, "Done");
    QVERIFY(VisibleLoadingForm() != nullptr);

    host.HideLoading();
    QVERIFY(VisibleLoadingForm() == nullptr);
    host.PaintProgress(0.5, 255, 0, 0, "Too late");
    QVERIFY(VisibleLoadingForm() == nullptr);

    host.ShowLoading(0);
    QWidget* form = VisibleLoadingForm();
    QVERIFY(form != nullptr);
    const QImage shown = RenderedArea(form);
    QCOMPARE(shown.pixel(150, 24), qRgb(0, 0, 0));
    // "Loading..." is drawn at the top left in a light colour on the dark area.
    int lit = 0;
    for (int y = 2; y < 20; ++y)
        for (int x = 2; x < 100; ++x)
            lit += qGray(shown.pixel(x, y)) > 128 ? 1 : 0;
    QVERIFY2(lit > 20, qPrintable(QString::number(lit)));
    auto* area = form->findChild<QWidget*>(QStringLiteral("picture"));
    // A fixed-width caption font with Fixedsys-wide characters (fixedPitch() is not reliable:
    // some monospaced families do not declare it).
    const QFontMetrics metrics(area->font());
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')),
             metrics.horizontalAdvance(QLatin1Char('M')));
    QVERIFY(metrics.horizontalAdvance(QLatin1Char('M')) <= 8);
    host.HideLoading();
}

void LoadingTest::messageHasOneOkButtonAndDecodedText() {
    QtHost host;
    QString seenTitle, seenText;
    Qt::TextFormat seenFormat = Qt::AutoText;
    int buttons = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        poll.stop();
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenFormat = box->textFormat();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    // "\xE9" is e-acute in Windows-1252; the box shows it decoded, and what looks like markup
    // as the characters it is.
    host.ShowMessage(std::string("<b>Mus\xE9") + "e.gob</b>", "WHY!?");
    QCOMPARE(seenTitle, QStringLiteral("WHY!?"));
    QCOMPARE(seenText, QString::fromUtf8("<b>Mus\xC3\xA9") + QStringLiteral("e.gob</b>"));
    QCOMPARE(seenFormat, Qt::PlainText);
    QCOMPARE(buttons, 1);
}

void LoadingTest::paintsAtDisplayRateWithTheLastStateShownBeforeHideAndMessage() {
    using namespace std::chrono_literals;
    gobshelf::support::FakeClock clock;
    QtHost host(clock.Function());
    host.ShowLoading(0);
    QWidget* form = VisibleLoadingForm();
    QVERIFY(form != nullptr);
    // A window system that shows windows later (Wine's, on X) paints them once then: that
    // first paint is over before the counting starts.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    DrawLog log(form->findChild<QWidget*>(QStringLiteral("picture")));
    EventCounter counter;

    // A thousand steps within one interval: nothing drawn. The host never runs the event loop
    // itself (the work runs on a thread of its own): posted events wait for it.
    for (int i = 0; i < 1000; ++i) {
        host.PaintProgress(i / 2000.0, 255, 0, 0, "step");
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        host.ProcessPendingEvents();
    }
    QCOMPARE(log.Events, QStringList());
    QCOMPARE(counter.Delivered, 0);

    // Past the repaint interval: the next paint is drawn at once, the following held.
    clock.Advance(QtHost::kRepaintInterval);
    for (int i = 0; i < 100; ++i)
        host.PaintProgress(0.6, 0, 255, 0, "more");
    QCOMPARE(log.Events, QStringList({"paint"}));

    // The last paint is drawn before the message box appears.
    QStringList beforeMessage;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        poll.stop();
        beforeMessage = log.Events;
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    host.ShowMessage("Left a file", "WHY!?");
    QCOMPARE(beforeMessage, QStringList({"paint", "paint"}));

    // And before the window hides.
    log.Events.clear();
    host.PaintProgress(1.0, 0, 0, 255, "Done");
    QCOMPARE(log.Events, QStringList());
    host.HideLoading();
    QCOMPARE(log.Events, QStringList({"paint", "hide"}));
}

QTEST_MAIN(LoadingTest)
#include "loading_test.moc"

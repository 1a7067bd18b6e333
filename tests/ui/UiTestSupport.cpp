/*
 * Implements the window-test helpers declared in the header. captionOf reads the caption a button,
 * label, group box or action carries itself; for any other widget it looks up the caption label by
 * object name plus suffix. cutCaptions uses captionOf and neededSize to compare each visible
 * captioned widget with what its caption needs, then walks up its parents for one that does not
 * contain it. Calling settleLayouts first lets sizes reflect pending layout requests.
 */
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "ui/WindowElements.h"

QString captionOf(const QObject* element) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(element)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(element)) {
        return label->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(element)) {
        return group->title();
    }
    if (const auto* action = qobject_cast<const QAction*>(element)) {
        return action->text();
    }
    // Anything else is taken to be a widget, and its caption label is searched in the whole
    // top-level window, not only its parent.
    const QWidget* window = qobject_cast<const QWidget*>(element)->window();
    const auto* caption =
        window->findChild<QLabel*>(element->objectName() + QLatin1String(ui::kCaptionSuffix));
    return caption == nullptr ? QStringLiteral("<no caption>") : caption->text();
}

QString hintOf(const QObject* element) {
    if (const auto* action = qobject_cast<const QAction*>(element)) {
        // A tool tip equal to the action's text without its ampersands counts as no hint; for
        // example, text "&Salva" with tip "Salva" gives an empty string.
        return action->toolTip() == action->text().remove(QLatin1Char('&')) ? QString()
                                                                            : action->toolTip();
    }
    // A button showing an action has the action's hint.
    if (const auto* button = qobject_cast<const QToolButton*>(element);
        button != nullptr && button->defaultAction() != nullptr) {
        return hintOf(button->defaultAction());
    }
    return qobject_cast<const QWidget*>(element)->toolTip();
}

QString q(const char16_t* text) {
    return QString::fromUtf16(text);
}

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

void onNextModal(std::function<void(QWidget*)> step) {
    // The timer belongs to the application, so it outlives the caller and fires inside the modal's
    // own event loop. It polls every 5 ms. It is stopped and queued for deletion before the step
    // runs, so events processed during the step cannot fire it again.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        step(modal);
    });
    poll->start(5);
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    // The folder comes from the build definition; mkpath creates it and any missing parents.
    const QString folder = QStringLiteral(ORVAX_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

namespace {

// Labels, buttons and group boxes carry their own caption.
bool carriesCaption(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLabel*>(widget) != nullptr ||
           qobject_cast<const QGroupBox*>(widget) != nullptr;
}

QSize neededSize(const QWidget* widget) {
    if (qobject_cast<const QGroupBox*>(widget) != nullptr) {
        return widget->minimumSizeHint();
    }
    // A word-wrapped label can shrink to any width, so only the height its current width needs is
    // checked.
    if (const auto* label = qobject_cast<const QLabel*>(widget);
        label != nullptr && label->wordWrap()) {
        return QSize(0, label->heightForWidth(label->width()));
    }
    return widget->sizeHint();
}

QRect inWindow(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

QString sizeText(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

}  // namespace

void settleLayouts() {
    // More rounds than the window has levels of nested widgets.
    constexpr int kRounds = 16;
    for (int i = 0; i < kRounds; ++i) {
        // Each round delivers posted layout requests, which may post new ones for the parent
        // level, so one level settles per round.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

QStringList cutCaptions(const QWidget* window) {
    QStringList cut;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // Widgets with an empty caption are skipped.
        if (!widget->isVisible() || !carriesCaption(widget) || captionOf(widget).isEmpty()) {
            continue;
        }
        const QString caption = captionOf(widget);
        const QString what =
            widget->objectName() + QStringLiteral(" \"") + caption + QStringLiteral("\": ");
        const QSize needed = neededSize(widget);
        // One short dimension is enough: a 80x20 widget needing 95x20 reports "80x20 for 95x20",
        // and it is not checked against its parents.
        if (widget->width() < needed.width() || widget->height() < needed.height()) {
            cut.append(what + sizeText(widget->size()) + QStringLiteral(" for ") +
                       sizeText(needed));
            continue;
        }
        const QRect shown = inWindow(widget, window);
        // Rectangles are compared in window coordinates. The walk stops at the first parent that
        // does not contain the widget, or at the window.
        for (const QWidget* parent = widget->parentWidget(); parent != nullptr;
             parent = parent->parentWidget()) {
            if (!inWindow(parent, window).contains(shown)) {
                cut.append(what + QStringLiteral("outside ") + parent->objectName());
                break;
            }
            if (parent == window) {
                break;
            }
        }
    }
    return cut;
}
